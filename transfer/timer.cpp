// Tenth-of-a-second deadlines on the monotonic clock.
#include <cstdlib>
#include <thread>

#include "platform/clock.h"
#include "transfer/line.h"

namespace vntx::transfer {
namespace {

// An empty function means the real clock is used.
std::function<std::uint64_t()>& Source() {
  static std::function<std::uint64_t()> source;
  return source;
}

// The environment is read once, on the first call; later changes to it have no effect. "30" gives
// 30, while "30x", "0" and "1001" fall back to 100.
unsigned& ScaleSlot() {
  static unsigned percent = [] {
    const char* text = std::getenv("FERRIX_TIME_PERCENT");
    if (text == nullptr || *text == '\0') return 100u;
    char* end = nullptr;
    unsigned long v = std::strtoul(text, &end, 10);
    if (*end != '\0' || v == 0 || v > 1000) return 100u;
    return static_cast<unsigned>(v);
  }();
  return percent;
}

}  // namespace

std::uint64_t TimerNowMs() {
  if (Source()) return Source()();
  return MonotonicMs();
}

void SetTimerSourceForTests(std::function<std::uint64_t()> source) { Source() = std::move(source); }

unsigned TimeScalePercent() { return ScaleSlot(); }
void SetTimeScalePercentForTests(unsigned percent) { ScaleSlot() = percent == 0 ? 100 : percent; }

Deadline Deadline::In(unsigned tenths) {
  Deadline d;
  // A tenth is 100 ms, so tenths times percent is already milliseconds: 20 tenths at 30 percent
  // give 600.
  d.ms_ = TimerNowMs() + static_cast<std::uint64_t>(tenths) * TimeScalePercent();
  return d;
}

bool Deadline::Expired() const { return TimerNowMs() >= ms_; }

std::uint64_t Deadline::RemainingMs() const {
  std::uint64_t now = TimerNowMs();
  // Subtracting past the deadline would wrap the unsigned result.
  return now >= ms_ ? 0 : ms_ - now;
}

void Delay(unsigned tenths) {
  Deadline d = Deadline::In(tenths);
  // Sleeps last at most 50 ms of real time, then the timer source is asked again; a test source
  // must advance or this never returns.
  while (!d.Expired()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<std::uint64_t>(d.RemainingMs(), 50)));
  }
}

}  // namespace vntx::transfer
