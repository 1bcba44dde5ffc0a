// LINEUP's output as plain lines, for pipes, files and logs.
#pragma once

#include <cstdio>
#include <string>

#include "sorter/screen.h"

namespace vntx::lineup {

class PlainScreen : public LineupScreen {
 public:
  explicit PlainScreen(std::FILE* out) : out_(out) {}
  bool IsTerminal() const override { return false; }
  void Begin() override {}
  // Writes a pending line only if it holds text, while EndLine also puts out an empty one.
  void End() override { Flush(false); }
  void Write(std::string_view text, std::uint8_t attr) override;
  void EndLine() override { Flush(true); }
  void WriteAtColumn(int column, std::string_view text, std::uint8_t attr) override;
  void ClearLine() override { line_.clear(); }
  std::optional<int> WaitKey(int) override { return std::nullopt; }

 private:
  void Flush(bool always);
  // Borrowed: written and flushed here, but not closed.
  std::FILE* out_;
  // One byte per column until Flush converts it, so WriteAtColumn can index by column.
  std::string line_;  // CP437
};

}  // namespace vntx::lineup
