// A screen that records what LINEUP shows and plays scripted keys.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "sorter/screen.h"

namespace vntx::lineup {

// Stands in for the display in tests: written text is kept in memory and key waits are answered
// from a queue. Write grows a pending line both as plain text and as attributed pieces; EndLine
// files the two together, so lines and pieces match index for index. Has and All see finished
// lines only.
class FakeScreen : public LineupScreen {
 public:
  struct Piece {
    std::string text;
    std::uint8_t attr;
  };
  bool terminal = false;
  std::vector<std::string> lines;  // finished lines, CP437
  std::vector<std::vector<Piece>> pieces;
  std::vector<std::pair<int, std::string>> columnWrites;
  std::deque<std::optional<int>> keys;  // what each WaitKey returns
  int waits = 0;
  int begins = 0, ends = 0;

  bool IsTerminal() const override { return terminal; }
  void Begin() override { ++begins; }
  void End() override { ++ends; }
  void Write(std::string_view text, std::uint8_t attr) override {
    current_ += text;
    currentPieces_.push_back({std::string(text), attr});
  }
  void EndLine() override {
    lines.push_back(current_);
    pieces.push_back(currentPieces_);
    current_.clear();
    currentPieces_.clear();
  }
  void FreshLine() override {
    // Goes by the text alone: after an empty Write no line is ended, and the pending piece joins
    // the next one.
    if (!current_.empty()) EndLine();
  }
  void WriteAtColumn(int column, std::string_view text, std::uint8_t) override {
    columnWrites.emplace_back(column, std::string(text));
  }
  void ClearLine() override {}
  std::optional<int> WaitKey(int) override {
    ++waits;
    // An exhausted script answers like a timeout, so a test that sets no keys plays an absent
    // user.
    if (keys.empty()) return std::nullopt;
    auto k = keys.front();
    keys.pop_front();
    return k;
  }
  bool Has(const std::string& line) const {
    for (const auto& l : lines)
      if (l == line) return true;
    return false;
  }
  std::string All() const {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
  }

 private:
  std::string current_;
  std::vector<Piece> currentPieces_;
};

}  // namespace vntx::lineup
