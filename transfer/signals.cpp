#include "transfer/signals.h"

#include <signal.h>

#include <initializer_list>
#include <utility>

namespace vntx::transfer {
namespace {

volatile sig_atomic_t gSignalled = 0;

void OnSignal(int sig) {
  if (gSignalled != 0) {
    // Asked twice: the sysop means it.
    signal(sig, SIG_DFL);
    raise(sig);
    return;
  }
  gSignalled = sig;
}

}  // namespace

void InstallCancelSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  // No SA_RESTART: a wait in poll() returns at once and the loop around it
  // looks at the mark.
  sa.sa_flags = 0;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

bool CancelSignalled() { return gSignalled != 0; }

void ClearCancelSignalForTests() { gSignalled = 0; }

std::thread StartThreadWithoutSignals(std::function<void()> work) {
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  std::thread t(std::move(work));
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return t;
}

}  // namespace vntx::transfer
