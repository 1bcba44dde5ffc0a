#include "transfer/datasync.h"

#include <unistd.h>

#include "transfer/signals.h"

namespace vntx::transfer {

void DataSync::Request() {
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
    if (quit_) return;
    wanted_ = false;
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
  const bool ok = fdatasync(fd_) == 0 && !failed_;
  failed_ = false;
  return ok;
}

}  // namespace vntx::transfer
