// Making a received file's data durable while the transfer goes on.
//
// A received file is listed only once its data are on the disk. Syncing
// all of it after the last byte makes the caller wait for the whole
// write-out (on a virtual disk, for the host's flush as well: tens of
// milliseconds per 100 MB). Instead, every few megabytes a worker thread
// syncs what has been written so far, so that the final sync has only the
// tail left. The worker starts with the first request: a small file never
// starts one.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

namespace vntx::transfer {

class DataSync {
 public:
  explicit DataSync(int fd) : fd_(fd) {}
  ~DataSync() { Stop(); }
  DataSync(const DataSync&) = delete;
  DataSync& operator=(const DataSync&) = delete;

  // Counts bytes written; every few megabytes asks for a sync. Never waits.
  void Wrote(std::size_t n);
  // Asks for a sync of everything written so far; never waits. Requests
  // made while a sync runs fold into one more.
  void Request();
  // Waits for the worker, then syncs the rest; false when any sync failed.
  bool Finish();
  // Waits for the worker without a final sync (the file is given up).
  void Stop();

 private:
  void Loop();

  int fd_;
  std::uint64_t unsynced_ = 0;  // written since the last request
  std::mutex m_;
  std::condition_variable wake_;
  bool wanted_ = false, quit_ = false, failed_ = false;
  std::thread worker_;
};

}  // namespace vntx::transfer
