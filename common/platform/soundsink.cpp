#include "platform/soundsink.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <mutex>

#include "platform/doserror.h"
#include "platform/fileio.h"
#include "platform/sound.h"

namespace vntx {
namespace {

// ALSA writes its diagnostics to stderr, which is the sysop's screen; eight
// lines of them appear on a machine without a sound card. They are dropped:
// the caller reports the failure in its own words.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsaDiagnostics() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(QuietAlsa); });
}

// The device buffer: long enough to ride out a busy machine, short enough
// that Stop is heard at once.
constexpr unsigned kAlsaLatencyUs = 100000;
// Samples handed over ahead of the clock (well inside the buffer).
constexpr int kAlsaLeadMs = 50;
// The device starts as soon as one 10 ms block is there.
constexpr snd_pcm_uframes_t kAlsaStartFrames = kSoundRate / 100;

class AlsaSink : public SoundSink {
 public:
  explicit AlsaSink(snd_pcm_t* pcm) : pcm_(pcm) {}
  ~AlsaSink() override {
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
    snd_config_update_free_global();  // ALSA keeps its parsed configuration otherwise
  }

  void Write(const std::int16_t* samples, std::size_t n) override {
    while (n > 0) {
      snd_pcm_sframes_t w = snd_pcm_writei(pcm_, samples, n);
      if (w < 0) {
        // An underrun (busy machine) or a suspend: recover and go on; a
        // device that is gone loses the rest of the tune.
        if (snd_pcm_recover(pcm_, static_cast<int>(w), 1) < 0) return;
        continue;
      }
      samples += w;
      n -= static_cast<std::size_t>(w);
    }
  }
  void Finish() override {
    snd_pcm_drain(pcm_);
    snd_pcm_prepare(pcm_);
  }
  void Cut() override {
    snd_pcm_drop(pcm_);
    snd_pcm_prepare(pcm_);
  }
  int LeadMs() const override { return kAlsaLeadMs; }

 private:
  snd_pcm_t* pcm_;
};

std::unique_ptr<SoundSink> OpenAlsa(const std::string& name, std::string* problem) {
  SilenceAlsaDiagnostics();
  snd_pcm_t* pcm = nullptr;
  int err = snd_pcm_open(&pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
  if (err >= 0) {
    err = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                             kSoundRate, 1, kAlsaLatencyUs);
  }
  if (err >= 0) {
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    err = snd_pcm_sw_params_current(pcm, sw);
    if (err >= 0) err = snd_pcm_sw_params_set_start_threshold(pcm, sw, kAlsaStartFrames);
    if (err >= 0) err = snd_pcm_sw_params(pcm, sw);
  }
  if (err < 0) {
    *problem = "ALSA " + name + ": " + snd_strerror(err);
    if (pcm) snd_pcm_close(pcm);
    snd_config_update_free_global();
    return nullptr;
  }
  return std::make_unique<AlsaSink>(pcm);
}

// The canonical 44-byte header of a PCM WAV file.
constexpr std::size_t kWavHeaderSize = 44;

void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

class WavSink : public SoundSink {
 public:
  explicit WavSink(File f) : file_(std::move(f)) { WriteHeader(); }
  ~WavSink() override { Finish(); }

  void Write(const std::int16_t* samples, std::size_t n) override {
    if (failed_) return;
    std::vector<std::uint8_t> bytes(n * 2);
    for (std::size_t i = 0; i < n; ++i) Put16(&bytes[2 * i], static_cast<std::uint16_t>(samples[i]));
    try {
      file_.WriteAt(kWavHeaderSize + dataBytes_, bytes.data(), bytes.size());
      dataBytes_ += bytes.size();
    } catch (const DosError&) {
      failed_ = true;  // a full disk ends the recording, not the program
    }
  }
  void Finish() override {
    if (!failed_) WriteHeader();
  }
  void Cut() override {}
  int LeadMs() const override { return 0; }

 private:
  void WriteHeader() {
    // Sizes saturate at what the 32-bit fields hold (over six hours).
    std::uint32_t data = static_cast<std::uint32_t>(std::min<std::uint64_t>(dataBytes_, 0xFFFFFFFFu - 36));
    std::uint8_t h[kWavHeaderSize] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E',
                                      'f', 'm', 't', ' ', 16, 0, 0, 0};
    Put32(h + 4, 36 + data);
    Put16(h + 20, 1);  // PCM
    Put16(h + 22, 1);  // mono
    Put32(h + 24, kSoundRate);
    Put32(h + 28, kSoundRate * 2);
    Put16(h + 32, 2);
    Put16(h + 34, 16);
    h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
    Put32(h + 40, data);
    try {
      file_.WriteAt(0, h, sizeof h);
    } catch (const DosError&) {
      failed_ = true;
    }
  }

  File file_;
  std::uint64_t dataBytes_ = 0;
  bool failed_ = false;
};

std::unique_ptr<SoundSink> OpenWav(const std::string& path, std::string* problem) {
  try {
    return std::make_unique<WavSink>(File::Create(path));
  } catch (const DosError& e) {
    *problem = "cannot write " + path + " (" + std::string(DosErrorText(e.code())) + ")";
    return nullptr;
  }
}

bool StartsWithNoCase(const std::string& s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

SinkChoice OpenSoundSink(const std::string& spec) {
  SinkChoice c;
  if (StartsWithNoCase(spec, "off") && spec.size() == 3) {
    c.off = true;
    c.description = "off";
  } else if (spec.empty() || (StartsWithNoCase(spec, "alsa:") && spec.size() > 5)) {
    std::string pcm = spec.empty() ? "default" : spec.substr(5);
    c.description = "ALSA " + pcm;
    c.sink = OpenAlsa(pcm, &c.problem);
  } else if (StartsWithNoCase(spec, "wav:") && spec.size() > 4) {
    std::string path = spec.substr(4);
    c.description = "WAV " + path;
    c.sink = OpenWav(path, &c.problem);
  } else {
    c.description = "none";
    c.problem = "unknown VNTX_SOUND value \"" + spec + "\"";
  }
  return c;
}

}  // namespace vntx
