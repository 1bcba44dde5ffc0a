// The sound output: tones and silences played in the background.
//
// The nodes play their tunes on a PC speaker, which can only make square
// waves; we make the same square waves and send them to a sound device or a
// file, so that what the sysop hears here is what callers hear there.
//
//   SoundOutput& s = TheSound();                 // opened from VNTX_SOUND
//   if (!s.Notice().empty()) ShowOnStatusRow(s.Notice());
//   s.Play({{523, 250}, {0, 50}, {659, 250}});   // returns at once
//   if (s.Busy()) ...                            // still sounding
//   s.Stop();                                    // cut off now
//   s.Wait();                                    // until all has sounded
//   SoundBeep(880, 100);                         // one short tone
//
// VNTX_SOUND chooses the output:
//   unset or empty   the ALSA device "default"
//   alsa:<pcm>       another ALSA device ("alsa:null" discards, for tests)
//   wav:<file>       a WAV file (48 kHz, 16-bit signed, mono) written at the
//                    pace of a real device; the header is brought up to date
//                    whenever the sound falls silent, so the file is a valid
//                    WAV after every tune
//   off              no sound
// When nothing opens (no sound card, unwritable file, unknown value) the
// program goes on without sound: Play and Wait return at once and Notice()
// says why, once, in words for the sysop.
//
// How it plays: one background thread renders a continuous stream of
// samples from the queued tones, every tone exactly hz-square-wave for
// ms × 48 samples (silences exact zeros), and hands it to the device in
// 10 ms blocks, paced by the clock. Nothing sleeps per note, so the caller's
// key loop stays free while a tune plays. ALSA's own diagnostics ("ALSA lib
// ...") are caught and never reach the terminal.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace vntx {

inline constexpr int kSoundRate = 48000;                   // samples per second
inline constexpr int kSamplesPerMs = kSoundRate / 1000;

struct Tone {
  int hz = 0;  // 0 (or below): silence
  int ms = 0;
  bool operator==(const Tone&) const = default;
};

struct SoundOptions {
  std::string spec;       // a VNTX_SOUND value
  bool realTime = true;   // false: a WAV file is written as fast as it renders
};

class SoundSink;

class SoundOutput {
 public:
  explicit SoundOutput(const SoundOptions& options);
  ~SoundOutput();
  SoundOutput(const SoundOutput&) = delete;
  SoundOutput& operator=(const SoundOutput&) = delete;

  // Opens what VNTX_SOUND names.
  static std::unique_ptr<SoundOutput> FromEnvironment();

  bool Active() const { return sink_ != nullptr; }
  // Sound was switched off on purpose ("off"): no notice.
  bool SwitchedOff() const { return off_; }
  // Why no output opened ("ALSA default: No such file or directory"); empty
  // when one did or sound is off.
  const std::string& Problem() const { return problem_; }
  // The one line (at most 79 columns) to show the sysop when sound is
  // missing; empty otherwise.
  std::string Notice() const;
  // Where the sound goes ("ALSA default", "WAV /tmp/x.wav", "off").
  const std::string& Description() const { return description_; }

  // Appends tones to what is playing; returns at once.
  void Play(const std::vector<Tone>& tones);
  // Cuts off what plays and drops what is queued; returns once silent.
  void Stop();
  // Waits until everything queued has sounded.
  void Wait();
  // The same, at most timeoutMs; true when silent.
  bool WaitFor(int timeoutMs);
  bool Busy() const;

 private:
  struct Player;
  bool off_ = false;
  std::string problem_;
  std::string description_;
  std::unique_ptr<SoundSink> sink_;
  std::unique_ptr<Player> player_;
};

// The program's one sound output, opened from VNTX_SOUND on first use.
SoundOutput& TheSound();
// A tone of hz for ms in the background (the node manager's beep).
void SoundBeep(int hz, int ms);

// Renders tones into samples: square waves of amplitude kToneAmplitude
// starting on the positive half at every tone, zeros for silences. Kept
// apart from the player so tests can check the samples exactly.
inline constexpr std::int16_t kToneAmplitude = 8000;  // a quarter of full scale: loud, not harsh

class ToneRenderer {
 public:
  void Add(const Tone& t);
  // Fills up to n samples; returns how many (fewer only when out of tones).
  std::size_t Render(std::int16_t* out, std::size_t n);
  bool Done() const;
  void Clear();

 private:
  std::deque<Tone> tones_;
  int hz_ = 0;
  std::int64_t pos_ = 0, len_ = 0;
};

}  // namespace vntx
