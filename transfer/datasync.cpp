/*
 * Spreads the syncing of one file over its writing: the writing thread counts bytes and sets
 * flags, a single worker calls fdatasync, and Finish joins that worker before its own last sync.
 */
#include "transfer/datasync.h"

#include <unistd.h>

#include "transfer/signals.h"

namespace vntx::transfer {
namespace {

// How much a file collects before a background sync is asked for.
constexpr std::uint64_t kSyncStep = 4 << 20;

}  // namespace

void DataSync::Wrote(std::size_t n) {
  unsynced_ += n;
  if (unsynced_ >= kSyncStep) Request();
}

void DataSync::Request() {
  unsynced_ = 0;
  if (!worker_.joinable()) worker_ = StartThreadWithoutSignals([this] { Loop(); });
  {
    std::lock_guard<std::mutex> lock(m_);
    wanted_ = true;
  }
  wake_.notify_one();
}

void DataSync::Loop() {
  std::unique_lock<std::mutex> lock(m_);
  for (;;) {
    wake_.wait(lock, [this] { return wanted_ || quit_; });
    // Quitting wins over a pending request; Finish syncs the rest itself.
    if (quit_) return;
    wanted_ = false;
    // Released during the sync so that Request does not wait for the disk.
    lock.unlock();
    const bool ok = fdatasync(fd_) == 0;
    lock.lock();
    if (!ok) failed_ = true;
  }
}

void DataSync::Stop() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(m_);
    quit_ = true;
  }
  wake_.notify_one();
  worker_.join();
  quit_ = false;
}

bool DataSync::Finish() {
  Stop();
  unsynced_ = 0;
  // failed_ needs no lock here, because Stop has joined the worker.
  const bool ok = fdatasync(fd_) == 0 && !failed_;
  failed_ = false;
  return ok;
}

}  // namespace vntx::transfer
