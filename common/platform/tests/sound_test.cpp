/*
 * Checks tone output at two levels. ToneRenderer turns queued tones into 16-bit samples, 48 to the
 * millisecond, and is tested on the samples alone. SoundOutput picks a device or WAV file from a
 * setting and plays in the background, so its tests call Play, then Wait or Stop, and only then
 * read the file back. RenderAll links the two levels: what it renders is the expected content of
 * the WAV file.
 */
#include "platform/sound.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <numeric>

#include "support/tempdir.h"
#include "support/wavread.h"

namespace vntx {
namespace {

using testing::CutTones;
using testing::ReadWav;
using testing::TempDir;

std::vector<std::int16_t> RenderAll(const std::vector<Tone>& tones) {
  ToneRenderer r;
  for (const Tone& t : tones) r.Add(t);
  // Room for 1048576 samples, about 21.8 seconds; the tones of a test must stay well below that,
  // with 1000 samples to spare for the last call.
  std::vector<std::int16_t> out(1 << 20);
  // Render returning 0 marks the end. Blocks of 1000 put tone ends inside a block: a note of 4800
  // samples stops 800 samples into the fifth.
  std::size_t n = 0, got;
  while ((got = r.Render(out.data() + n, 1000)) > 0) n += got;  // odd block size on purpose
  out.resize(n);
  return out;
}

TEST(ToneRenderer, EveryToneLastsExactlyItsMillisecondsTimes48Samples) {
  // Expected lengths are milliseconds times 48: 328 gives 15744 and 47 gives 2256. A part of zero
  // or negative length must leave no run at all.
  struct Case {
    const char* what;
    std::vector<Tone> tones;
    std::vector<std::size_t> runs;  // lengths of the zero / non-zero runs
  };
  const Case cases[] = {
      {"one note", {{440, 100}}, {4800}},
      {"note then silence", {{1047, 328}, {0, 47}}, {15744, 2256}},
      {"silence, note, silence", {{0, 1}, {65, 30}, {0, 2}}, {48, 1440, 96}},
      {"zero-length parts vanish", {{440, 0}, {0, 0}, {880, 10}}, {480}},
      {"negative lengths count as zero", {{440, -5}, {0, 3}}, {144}},
  };
  for (const Case& c : cases) {
    auto s = RenderAll(c.tones);
    std::vector<std::size_t> runs;
    for (const auto& t : CutTones(s)) runs.push_back(t.samples);
    EXPECT_EQ(runs, c.runs) << c.what;
  }
}

TEST(ToneRenderer, SquareWavesOfTheTonesPitchStartingHigh) {
  for (int hz : {65, 440, 1329, 4186, 7902}) {
    auto s = RenderAll({{hz, 500}});
    ASSERT_EQ(s.size(), 24000u);
    EXPECT_EQ(s[0], kToneAmplitude) << hz;
    for (auto v : s) ASSERT_TRUE(v == kToneAmplitude || v == -kToneAmplitude) << hz;
    auto heard = CutTones(s);
    ASSERT_EQ(heard.size(), 1u);
    // A period is rarely a whole number of samples. At 7902 Hz it is about 6.07; rounded to 6 it
    // would sound at 8000 Hz, far outside the limit of 2.
    EXPECT_NEAR(heard[0].hz, hz, 2) << hz;
  }
}

TEST(ToneRenderer, SilencesAreExactZeros) {
  // A negative pitch counts as silence, just like 0, and still takes its time: 40 ms make 1920
  // samples.
  auto s = RenderAll({{0, 20}, {-3, 20}});
  ASSERT_EQ(s.size(), 1920u);
  EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](std::int16_t v) { return v == 0; }));
}

TEST(SoundOutput, ChoosesTheOutputFromTheSetting) {
  TempDir dir;
  struct Case {
    std::string spec;
    bool active, off;
    std::string description, noticeStart;
  };
  // Only "off", in any case, counts as switched off, and it gives no notice. A device or file that
  // cannot be opened keeps its description; an unknown value, or "wav:" without a path, is
  // described as "none".
  const Case cases[] = {
      {"off", false, true, "off", ""},
      {"OFF", false, true, "off", ""},
      {"alsa:null", true, false, "ALSA null", ""},
      {"wav:" + dir / "x.wav", true, false, "WAV " + dir / "x.wav", ""},
      {"wav:" + dir / "no/such/dir.wav", false, false, "WAV " + dir / "no/such/dir.wav",
       "No sound device: cannot write "},
      {"alsa:vntx_no_such_device", false, false, "ALSA vntx_no_such_device",
       "No sound device: ALSA vntx_no_such_device: "},
      {"alsa:" + std::string(100, 'x'), false, false, "ALSA " + std::string(100, 'x'),
       "No sound device: ALSA xxxxxxxx"},
      {"speaker", false, false, "none", "No sound: unknown VNTX_SOUND value \"speaker\""},
      {"wav:", false, false, "none", "No sound: unknown VNTX_SOUND value \"wav:\""},
  };
  for (const Case& c : cases) {
    SoundOutput s({c.spec});
    EXPECT_EQ(s.Active(), c.active) << c.spec;
    EXPECT_EQ(s.SwitchedOff(), c.off) << c.spec;
    EXPECT_EQ(s.Description(), c.description) << c.spec;
    EXPECT_EQ(s.Notice().substr(0, c.noticeStart.size()), c.noticeStart) << c.spec;
    // The device name of 100 characters cannot fit into 79, so the notice has to shorten it and
    // still keep the hint about VNTX_SOUND checked below.
    EXPECT_LE(s.Notice().size(), 79u) << s.Notice();
    if (!c.noticeStart.empty() && c.noticeStart.rfind("No sound device", 0) == 0) {
      EXPECT_NE(s.Notice().find(", set VNTX_SOUND"), std::string::npos) << s.Notice();
    }
    // Without an output nothing waits.
    s.Play({{440, 5000}});
    if (!c.active) {
      EXPECT_FALSE(s.Busy()) << c.spec;
    }
    s.Stop();
  }
}

// Everything written to stderr while body runs.
template <class F>
std::string CaptureStderr(F body) {
  // Flushed before the switch, so that older buffered text does not land in the capture.
  // Descriptor 2 itself is redirected, which also catches libraries that write to it directly.
  std::fflush(stderr);
  std::FILE* tmp = std::tmpfile();
  int saved = dup(2);
  dup2(fileno(tmp), 2);
  body();
  // Text still buffered must go out before descriptor 2 is put back, or it would miss the capture.
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::string text;
  // The duplicated descriptor shares its file position with tmp, which now stands after the
  // captured text.
  std::rewind(tmp);
  int ch;
  while ((ch = std::fgetc(tmp)) != EOF) text += static_cast<char>(ch);
  std::fclose(tmp);
  return text;
}

TEST(SoundOutput, AlsaDiagnosticsNeverReachTheTerminal) {
  std::string err = CaptureStderr([] {
    SoundOutput missing({"alsa:vntx_no_such_device"});
    EXPECT_FALSE(missing.Active());
    // Expects a machine without a sound card number 7.
    SoundOutput hw({"alsa:hw:7,0"});
    EXPECT_FALSE(hw.Active());
  });
  EXPECT_EQ(err, "");
}

TEST(SoundOutput, AlsaNullPlaysAtTheDevicePace) {
  SoundOutput s({"alsa:null"});
  ASSERT_TRUE(s.Active()) << s.Problem();
  auto t0 = std::chrono::steady_clock::now();
  s.Play({{880, 120}, {0, 30}});
  EXPECT_TRUE(s.Busy());
  EXPECT_TRUE(s.WaitFor(5000));
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  // The tones last 150 ms; 10 ms are allowed for timing.
  EXPECT_GE(ms, 140);
}

TEST(SoundOutput, WavFileHoldsExactlyTheRenderedStreamAfterEveryRun) {
  TempDir dir;
  std::string path = dir / "out.wav";
  SoundOutput s({"wav:" + path, false});
  std::vector<Tone> first = {{523, 250}, {0, 37}, {659, 125}};
  std::vector<Tone> second = {{0, 10}, {7902, 40}};
  s.Play(first);
  s.Wait();
  auto w = ReadWav(path);
  EXPECT_TRUE(w.valid);
  EXPECT_EQ(w.samples, RenderAll(first));

  s.Play(second);
  s.Wait();
  w = ReadWav(path);
  EXPECT_TRUE(w.valid);
  // The second run is appended to the same file. Each run is rendered here by a fresh
  // ToneRenderer, so the wave must start anew, high, with every Play.
  auto both = RenderAll(first);
  auto more = RenderAll(second);
  both.insert(both.end(), more.begin(), more.end());
  EXPECT_EQ(w.samples, both);
}

TEST(SoundOutput, WavIsWrittenAtTheDevicePace) {
  TempDir dir;
  std::string path = dir / "paced.wav";
  SoundOutput s({"wav:" + path});
  auto t0 = std::chrono::steady_clock::now();
  s.Play({{440, 200}, {0, 100}});
  // Early on, only the first blocks are there.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  // The finished file has 44 header bytes and 300 ms of 96 bytes, 28844 in all; after 60 ms it
  // must still be shorter.
  EXPECT_LT(testing::ReadBytes(path).size(), 44u + 300u * 96u);
  s.Wait();
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_GE(ms, 300);
  EXPECT_LT(ms, 2000);
  auto w = ReadWav(path);
  EXPECT_TRUE(w.valid);
  EXPECT_EQ(w.samples.size(), 300u * 48u);
}

TEST(SoundOutput, StopCutsOffAtOnceAndLeavesAValidFile) {
  TempDir dir;
  std::string path = dir / "stopped.wav";
  SoundOutput s({"wav:" + path});
  s.Play({{440, 10000}});
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  auto t0 = std::chrono::steady_clock::now();
  s.Stop();
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  // About 9.9 seconds of the tone are left at this point, so Stop must not play them out.
  EXPECT_LT(ms, 200);
  EXPECT_FALSE(s.Busy());
  auto w = ReadWav(path);
  EXPECT_TRUE(w.valid);
  EXPECT_GT(w.samples.size(), 0u);
  EXPECT_LT(w.samples.size(), 2000u * 48u);

  // The output goes on working after a stop.
  std::size_t before = w.samples.size();
  // The rest of the stopped tone must not return: exactly 50 * 48 = 2400 samples are added.
  s.Play({{880, 50}});
  s.Wait();
  w = ReadWav(path);
  EXPECT_TRUE(w.valid);
  EXPECT_EQ(w.samples.size(), before + 50u * 48u);
}

TEST(SoundOutput, BeepGoesThroughTheProgramsOutput) {
  TempDir dir;
  std::string path = dir / "beep.wav";
  // Set before the beep, because the program-wide output has to pick up this path for the samples
  // to reach the file.
  setenv("VNTX_SOUND", ("wav:" + path).c_str(), 1);
  SoundBeep(1000, 20);
  TheSound().Wait();
  unsetenv("VNTX_SOUND");
  auto w = ReadWav(path);
  EXPECT_TRUE(w.valid);
  auto heard = CutTones(w.samples);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].samples, 960u);
  // The limit is wider than for long tones: within 20 ms, half a period more or less already makes
  // 25 Hz.
  EXPECT_NEAR(heard[0].hz, 1000, 30);
}

}  // namespace
}  // namespace vntx
