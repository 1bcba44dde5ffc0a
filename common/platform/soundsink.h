// Where the sound output's samples go: an ALSA device or a WAV file. Used
// only by sound.cpp; a sink is driven from the player thread alone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vntx {

class SoundSink {
 public:
  virtual ~SoundSink() = default;
  // Takes n mono samples; may block while the device's buffer is full.
  virtual void Write(const std::int16_t* samples, std::size_t n) = 0;
  // The sound fell silent: let the device play out, bring a file up to date.
  virtual void Finish() = 0;
  // Stop now: drop what the device still holds.
  virtual void Cut() = 0;
  // How far ahead of the clock samples may be handed over, in ms.
  virtual int LeadMs() const = 0;
};

struct SinkChoice {
  std::unique_ptr<SoundSink> sink;
  bool off = false;
  std::string problem;      // why nothing opened
  std::string description;  // where the sound goes
};

// Opens what a VNTX_SOUND value names.
SinkChoice OpenSoundSink(const std::string& spec);

}  // namespace vntx
