#include "platform/sound.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/env.h"
#include "platform/soundsink.h"

namespace vntx {

// ---- rendering ----

void ToneRenderer::Add(const Tone& t) { tones_.push_back(t); }

bool ToneRenderer::Done() const { return pos_ >= len_ && tones_.empty(); }

void ToneRenderer::Clear() {
  tones_.clear();
  pos_ = len_ = 0;
}

std::size_t ToneRenderer::Render(std::int16_t* out, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    if (pos_ >= len_) {
      if (tones_.empty()) break;
      Tone t = tones_.front();
      tones_.pop_front();
      hz_ = t.hz;
      pos_ = 0;
      len_ = static_cast<std::int64_t>(std::max(t.ms, 0)) * kSamplesPerMs;
      continue;
    }
    std::int64_t take = std::min<std::int64_t>(len_ - pos_, static_cast<std::int64_t>(n - done));
    if (hz_ <= 0) {
      std::fill(out + done, out + done + take, std::int16_t{0});
    } else {
      // Half period k covers the samples whose time falls in
      // [k / 2hz, (k+1) / 2hz): even halves high, odd halves low.
      for (std::int64_t i = 0; i < take; ++i) {
        std::int64_t half = (pos_ + i) * 2 * hz_ / kSoundRate;
        out[done + static_cast<std::size_t>(i)] = (half & 1) ? -kToneAmplitude : kToneAmplitude;
      }
    }
    pos_ += take;
    done += static_cast<std::size_t>(take);
  }
  return done;
}

// ---- the player thread ----

namespace {
constexpr std::size_t kBlock = kSoundRate / 100;  // 10 ms: the pace of hand-over and of Stop
using Clock = std::chrono::steady_clock;
}  // namespace

struct SoundOutput::Player {
  SoundSink* sink;
  bool realTime;
  mutable std::mutex mu;
  std::condition_variable wake;   // to the thread: tones, stop, quit
  std::condition_variable idle;   // from the thread: fell silent
  ToneRenderer renderer;          // guarded by mu
  bool running = false;           // a run is under way
  bool stopRequest = false;
  bool quit = false;
  std::thread thread;

  Player(SoundSink* s, bool rt) : sink(s), realTime(rt), thread([this] { Loop(); }) {}
  ~Player() {
    {
      std::lock_guard<std::mutex> l(mu);
      quit = true;
      stopRequest = true;
    }
    wake.notify_all();
    thread.join();
  }

  void Loop() {
    std::unique_lock<std::mutex> l(mu);
    for (;;) {
      wake.wait(l, [&] { return quit || !renderer.Done(); });
      if (quit) return;
      running = true;
      stopRequest = false;
      RunOnce(l);
      running = false;
      stopRequest = false;
      idle.notify_all();
    }
  }

  // One continuous stretch of sound, from the first tone until the queue
  // runs dry or Stop. Called and returns with mu held.
  void RunOnce(std::unique_lock<std::mutex>& l) {
    const Clock::time_point start = Clock::now();
    const auto lead = std::chrono::milliseconds(sink->LeadMs());
    std::int64_t written = 0;
    std::int16_t block[kBlock];
    auto due = [&](std::int64_t samples) {
      return start + std::chrono::microseconds(samples * 1000000 / kSoundRate);
    };
    for (;;) {
      std::size_t n = renderer.Render(block, kBlock);
      if (n == 0) break;
      if (realTime) wake.wait_until(l, due(written) - lead, [&] { return stopRequest; });
      if (stopRequest) break;
      l.unlock();
      sink->Write(block, n);
      l.lock();
      written += static_cast<std::int64_t>(n);
    }
    // The last samples are still sounding: wait for them as a device would.
    if (realTime && !stopRequest) wake.wait_until(l, due(written), [&] { return stopRequest; });
    if (stopRequest) {
      renderer.Clear();
      sink->Cut();
    }
    l.unlock();
    sink->Finish();
    l.lock();
  }
};

SoundOutput::SoundOutput(const SoundOptions& options) {
  SinkChoice c = OpenSoundSink(options.spec);
  off_ = c.off;
  problem_ = c.problem;
  description_ = c.description;
  sink_ = std::move(c.sink);
  if (sink_) player_ = std::make_unique<Player>(sink_.get(), options.realTime);
}

SoundOutput::~SoundOutput() {
  Stop();  // a program that ends cuts its sound off
  player_.reset();
  sink_.reset();
}

std::unique_ptr<SoundOutput> SoundOutput::FromEnvironment() {
  return std::make_unique<SoundOutput>(SoundOptions{GetEnv("VNTX_SOUND"), true});
}

std::string SoundOutput::Notice() const {
  if (sink_ || off_) return {};
  bool unknown = problem_.rfind("unknown VNTX_SOUND", 0) == 0;
  std::string head = unknown ? "No sound: " : "No sound device: ";
  std::string tail = unknown ? " (off, alsa:<device> or wav:<file>)" : ", set VNTX_SOUND";
  // One screen row: a long device or file name gives way, the advice stays.
  constexpr std::size_t kRow = 79;
  std::string why = problem_;
  if (head.size() + why.size() + tail.size() > kRow)
    why = why.substr(0, kRow - head.size() - tail.size() - 3) + "...";
  return head + why + tail;
}

void SoundOutput::Play(const std::vector<Tone>& tones) {
  if (!player_) return;
  {
    std::lock_guard<std::mutex> l(player_->mu);
    for (const Tone& t : tones) player_->renderer.Add(t);
  }
  player_->wake.notify_all();
}

void SoundOutput::Stop() {
  if (!player_) return;
  std::unique_lock<std::mutex> l(player_->mu);
  player_->renderer.Clear();
  if (!player_->running) return;
  player_->stopRequest = true;
  player_->wake.notify_all();
  player_->idle.wait(l, [&] { return !player_->running; });
}

bool SoundOutput::Busy() const {
  if (!player_) return false;
  std::lock_guard<std::mutex> l(player_->mu);
  return player_->running || !player_->renderer.Done();
}

void SoundOutput::Wait() {
  if (!player_) return;
  std::unique_lock<std::mutex> l(player_->mu);
  player_->idle.wait(l, [&] { return !player_->running && player_->renderer.Done(); });
}

bool SoundOutput::WaitFor(int timeoutMs) {
  if (!player_) return true;
  std::unique_lock<std::mutex> l(player_->mu);
  return player_->idle.wait_for(l, std::chrono::milliseconds(timeoutMs),
                                [&] { return !player_->running && player_->renderer.Done(); });
}

SoundOutput& TheSound() {
  static std::unique_ptr<SoundOutput> sound = SoundOutput::FromEnvironment();
  return *sound;
}

void SoundBeep(int hz, int ms) { TheSound().Play({{hz, ms}}); }

}  // namespace vntx
