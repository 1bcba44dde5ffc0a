/*
 * Holds one process-wide session (screen model, backend, idle hooks, pause count, one peeked
 * event) and builds the reading, polling and waiting calls on it. ReadEvent hands out the peeked
 * event first; otherwise it shows the screen, drains the backend, runs the idle hooks and sleeps
 * until the next hook or its own deadline. KeyPressed may take a key from the backend and park it
 * for the next ReadEvent. With no backend, showing and querying do nothing or give zero, while
 * reading without a time limit throws NoTerminal.
 */
#include "terminal.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "platform/clock.h"

namespace vntx {
namespace {

struct IdleHook {
  int id;
  std::function<void()> fn;
  int periodMs;
  std::uint64_t lastRun;
};

struct Session {
  Screen screen;
  std::unique_ptr<TerminalBackend> backend;
  std::vector<IdleHook> hooks;
  int nextHookId = 1;
  int paused = 0;
  std::optional<InputEvent> peeked;
};

Session& S() {
  static Session* s = new Session;  // lives until exit; signal paths use it
  return *s;
}

void RunIdleHooks() {
  if (S().paused) return;
  std::uint64_t now = MonotonicMs();
  // A hook may add or remove hooks; run over a copy of the ids.
  std::vector<int> ids;
  for (const auto& h : S().hooks) ids.push_back(h.id);
  for (int id : ids) {
    // Each id is looked up afresh, because an earlier hook may have removed this one or made the
    // vector move its elements.
    auto it = std::find_if(S().hooks.begin(), S().hooks.end(),
                           [&](const IdleHook& h) { return h.id == id; });
    if (it == S().hooks.end()) continue;
    it->lastRun = now;
    // The function is copied before the call: a hook that removes itself would otherwise destroy
    // the function it is running in.
    auto fn = it->fn;
    fn();
  }
}

// Gives the milliseconds until the earliest hook is due, 0 if one is overdue, or -1 for no limit.
// A hook last run at 5000 with period 1000 is due in 600 at time 5400.
int NextHookDueMs() {
  if (S().paused || S().hooks.empty()) return -1;
  std::uint64_t now = MonotonicMs();
  long best = -1;
  for (const auto& h : S().hooks) {
    long due = static_cast<long>(h.lastRun + static_cast<std::uint64_t>(h.periodMs)) -
               static_cast<long>(now);
    if (due < 0) due = 0;
    if (best < 0 || due < best) best = due;
  }
  return static_cast<int>(best);
}

TerminalBackend& Backend() {
  if (!S().backend) throw NoTerminal();
  return *S().backend;
}

}  // namespace

Screen& TheScreen() { return S().screen; }

void InstallTerminal(std::unique_ptr<TerminalBackend> backend) {
  S().backend = std::move(backend);
  S().peeked.reset();
}

TerminalBackend* CurrentTerminal() { return S().backend.get(); }

void Present() {
  if (S().backend) S().backend->Present(S().screen);
}

std::optional<InputEvent> ReadEvent(int timeoutMs, bool modifiers) {
  if (!S().backend && timeoutMs >= 0) {
    // No keyboard (line mode under cron or in a pipe): time just passes.
    struct timespec ts {timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
    return std::nullopt;
  }
  auto& b = Backend();
  if (S().peeked) {
    auto e = *S().peeked;
    S().peeked.reset();
    return e;
  }
  std::uint64_t start = MonotonicMs();
  b.Present(S().screen);
  for (;;) {
    while (auto e = b.NextEvent()) {
      if (e->kind == InputEvent::Kind::kModifiers && !modifiers) continue;
      return e;
    }
    RunIdleHooks();
    b.Present(S().screen);
    int wait = NextHookDueMs();
    if (timeoutMs >= 0) {
      // Time is counted from the start of the call, so hook wake-ups and skipped modifier events
      // do not extend the limit. With a timeout of 500 and 200 gone, a hook due in 1000 still
      // gives a wait of 300.
      long left = static_cast<long>(timeoutMs) - static_cast<long>(MonotonicMs() - start);
      if (left <= 0) return std::nullopt;
      if (wait < 0 || wait > left) wait = static_cast<int>(left);
    }
    b.Wait(wait);
  }
}

KeyCode ReadKey() {
  for (;;) {
    auto e = ReadEvent(-1);
    if (e && e->kind == InputEvent::Kind::kKey) return e->key;
  }
}

bool KeyPressed() {
  if (!S().backend) return false;  // no keyboard: never a key
  auto& b = *S().backend;
  if (S().peeked) return true;
  b.Present(S().screen);
  // Mouse and modifier events met on the way to a key are discarded here.
  while (auto e = b.NextEvent()) {
    if (e->kind == InputEvent::Kind::kKey) {
      S().peeked = e;
      return true;
    }
  }
  return false;
}

std::uint16_t ShiftFlags() { return S().backend ? S().backend->ShiftFlags() : 0; }

void Beep() {
  if (S().backend) S().backend->Beep();
}

int AddIdleHook(std::function<void()> hook, int periodMs) {
  int id = S().nextHookId++;
  // The floor of 10 ms keeps a zero or negative period from turning the wait into a busy loop.
  S().hooks.push_back({id, std::move(hook), std::max(periodMs, 10), MonotonicMs()});
  return id;
}

void RemoveIdleHook(int id) {
  auto& h = S().hooks;
  h.erase(std::remove_if(h.begin(), h.end(), [&](const IdleHook& x) { return x.id == id; }),
          h.end());
}

IdleHooksPaused::IdleHooksPaused() { ++S().paused; }
IdleHooksPaused::~IdleHooksPaused() { --S().paused; }

void TerminalBackend::WaitAlso(int timeoutMs, pollfd* fds, int count) {
  // A poll that fails leaves revents alone, so clearing them first keeps old results from looking
  // like ready descriptors.
  for (int i = 0; i < count; ++i) fds[i].revents = 0;
  if (count > 0) poll(fds, static_cast<nfds_t>(count), timeoutMs);
}

void WaitForInputOr(pollfd* fds, int count, int timeoutMs) {
  for (int i = 0; i < count; ++i) fds[i].revents = 0;
  if (!S().backend) {
    if (count > 0) poll(fds, static_cast<nfds_t>(count), timeoutMs);
    return;
  }
  if (S().peeked) {  // a key is already there: only look at the others
    if (count > 0) poll(fds, static_cast<nfds_t>(count), 0);
    return;
  }
  S().backend->Present(S().screen);
  int wait = NextHookDueMs();
  if (timeoutMs >= 0 && (wait < 0 || wait > timeoutMs)) wait = timeoutMs;
  S().backend->WaitAlso(wait, fds, count);
}

SignalKeysAsInput::SignalKeysAsInput() {
  if (S().backend) S().backend->SetSignalKeys(false);
}
SignalKeysAsInput::~SignalKeysAsInput() {
  if (S().backend) S().backend->SetSignalKeys(true);
}

void WithTerminalSuspended(const std::function<void()>& body) {
  // This pointer is used again after body(), so the body must not install another terminal.
  auto* b = S().backend.get();
  if (b) b->Suspend();
  try {
    body();
  } catch (...) {
    if (b) b->Resume();
    throw;
  }
  if (b) {
    b->Resume();
    b->Present(S().screen);
  }
}

}  // namespace vntx
