// What one import run writes, built in memory before anything is written,
// and how a conversion tells the sysop how far it got.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "migrate/bigbuffer.h"
#include "platform/doserror.h"

namespace vntx::migrate {

// One output file of the output directory and its complete contents.
struct OutputFile {
  std::string name;  // "CONFIG.BBS"
  ByteBuffer bytes;
};

struct Plan {
  std::vector<OutputFile> files;
  // Lines for the sysop about what was changed on the way (cut texts,
  // pointers that lead nowhere, lines skipped).
  std::vector<std::string> notes;
  // Records in the new USERS.BBS (LASTREAD.BBS must match it).
  std::int64_t users = 0;

  ByteBuffer& Add(std::string name) {
    files.push_back({std::move(name), {}});
    return files.back().bytes;
  }
  void Note(std::string text) { notes.push_back(std::move(text)); }
};

// The progress lines of a run.
class Progress {
 public:
  virtual ~Progress() = default;
  // A step starts: "Reading ... 'A', 'B' ...", one or two lines.
  virtual void Step(const std::vector<std::string>& lines) = 0;
  // Record i of the step is being worked on.
  virtual void Tick(std::int64_t i) = 0;
  // The step is done.
  virtual void EndStep() = 0;
  // A file operation failed and the run goes on without it.
  virtual void ErrorLine(const DosError& e) = 0;
};

// A progress that shows nothing (tests, fuzzing).
class SilentProgress : public Progress {
 public:
  void Step(const std::vector<std::string>&) override {}
  void Tick(std::int64_t) override {}
  void EndStep() override {}
  void ErrorLine(const DosError&) override {}
};

// The run refuses to go on: the sysop gets `what` and the error exit.
struct Refusal {
  std::string what;
};

// Appends a record's bytes.
template <class Rec>
void Append(ByteBuffer& out, const Rec& r) {
  out.insert(out.end(), r.raw.begin(), r.raw.end());
}

}  // namespace vntx::migrate
