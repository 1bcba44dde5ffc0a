/*
 * Turns the bytes of a display file into writes, cursor moves and attribute changes on a Screen.
 * ShowDisplayFile reads the file in chunks and passes them to Feed, a state machine that sends
 * plain runs straight out, single codes to Control and finished escape sequences to RunSequence.
 * State, parameters and the saved cursor are members, so a code or sequence cut by a chunk border
 * carries on in the next call. Once the end mark is seen, Feed ignores all further bytes.
 */
#include "fileview.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/doserror.h"
#include "platform/fileio.h"

namespace vntx::menuedit {
namespace {

constexpr char kWaitKey = 0x01;
constexpr char kSkipD = 0x04, kSkipE = 0x05;
constexpr char kCodeF = 0x06, kCodeK = 0x0B;
constexpr char kClear = 0x0C;
constexpr char kEndOfFile = 0x1A;
constexpr char kEsc = 0x1B;
// Tab on the BBS's console output.
constexpr std::string_view kTabText = "         ";
// Far beyond any screen; keeps arithmetic on parameters harmless.
constexpr int kParamLimit = 9999;
// ANSI colour order to PC colours.
constexpr std::uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// Bytes of a file read at a time.
constexpr std::size_t kChunk = 64 * 1024;

bool IsFinal(unsigned char c) { return c >= 0x40 && c <= 0x7E; }
bool IsParamByte(unsigned char c) { return c >= 0x20 && c <= 0x3F; }

}  // namespace

DisplayFileView::DisplayFileView(Screen& screen, std::function<void()> waitKey)
    : s_(screen), waitKey_(std::move(waitKey)) {}

bool DisplayFileView::Feed(std::string_view bytes) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n && !ended_) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    switch (state_) {
      case State::kText: {
        // A run of plain glyphs goes out in one write.
        std::size_t j = i;
        // These codes must match the cases in Control: one missing here would be printed as a
        // glyph, one missing there would vanish.
        while (j < n) {
          unsigned char d = static_cast<unsigned char>(bytes[j]);
          if (d == kWaitKey || d == kSkipD || d == kSkipE || d == kCodeF || d == kCodeK ||
              d == '\t' || d == kClear || d == kEndOfFile || d == kEsc)
            break;
          ++j;
        }
        if (j > i) {
          s_.Write(bytes.substr(i, j - i));
          i = j;
        } else {
          Control(static_cast<char>(c));
          ++i;
        }
        break;
      }
      case State::kSkipNext:
        state_ = State::kText;
        ++i;
        break;
      case State::kEsc:
        // The byte after ESC is taken whatever it is; only "[" starts a
        // sequence.
        state_ = c == '[' ? State::kCsi : State::kText;
        // -1 marks a missing parameter, so RunSequence can tell it from a typed 0.
        params_.fill(-1);
        paramCount_ = 0;
        inNumber_ = false;
        ++i;
        break;
      case State::kCsi:
        if (c >= '0' && c <= '9') {
          if (!inNumber_) {
            inNumber_ = true;
            // For "12;5" the "1" opens slot 0, the "2" makes it 12, and the "5" opens slot 1.
            // Numbers past the fifth are counted but not stored.
            if (paramCount_ < 5) params_[paramCount_] = 0;
            ++paramCount_;
          }
          int k = paramCount_ - 1;
          if (k < 5) params_[k] = std::min(params_[k] * 10 + (c - '0'), kParamLimit);
          ++i;
        } else if (IsParamByte(c)) {
          // A separator: a second one in a row leaves a missing parameter.
          if (!inNumber_) ++paramCount_;
          // In ";5H" the separator counts slot 0 as missing (-1), so 5 lands in slot 1: row 1,
          // column 5.
          inNumber_ = false;
          // Keeps an endless run of separators from overflowing the counter.
          paramCount_ = std::min(paramCount_, 1000);
          ++i;
        } else if (IsFinal(c)) {
          state_ = State::kText;
          RunSequence(static_cast<char>(c));
          ++i;
        } else {
          // i stays put, so the next pass reads this byte again as text; an ESC here starts a new
          // sequence.
          state_ = State::kText;  // abandoned; the byte acts as itself
        }
        break;
    }
  }
  return !ended_;
}

void DisplayFileView::Control(char c) {
  switch (c) {
    case kWaitKey:
      if (waitKey_) waitKey_();
      break;
    case kSkipD:
    case kSkipE:
      break;
    case kCodeF:
    case kCodeK:
      s_.Write("??");
      // The next byte is dropped whatever it is, even Ctrl-Z, and even when it arrives in the next
      // chunk.
      state_ = State::kSkipNext;
      break;
    case '\t':
      s_.Write(kTabText);
      break;
    case kClear:
      s_.ClrScr();
      break;
    case kEndOfFile:
      ended_ = true;
      break;
    case kEsc:
      state_ = State::kEsc;
      break;
    default:
      break;
  }
}

void DisplayFileView::MoveBy(int dx, int dy) {
  const TextWindowState& w = s_.TextWindow();
  int width = w.right - w.left + 1, height = w.bottom - w.top + 1;
  // From column 75 of an 80-column window, a move of 10 gives 85 and stops at 80.
  int x = std::clamp(s_.WhereX() + dx, 1, width);
  int y = std::clamp(s_.WhereY() + dy, 1, height);
  s_.GotoXY(x, y);
}

void DisplayFileView::RunSequence(char final) {
  int p1 = params_[0];
  int by = p1 < 0 ? 1 : p1;
  const TextWindowState& w = s_.TextWindow();
  int width = w.right - w.left + 1, height = w.bottom - w.top + 1;
  switch (final) {
    case 'A': MoveBy(0, -by); break;
    case 'B': MoveBy(0, by); break;
    case 'C': MoveBy(by, 0); break;
    case 'D': MoveBy(-by, 0); break;
    case 'H':
    case 'f': {
      // The sequence gives the row first, GotoXY takes the column first; 0 and missing both mean
      // 1.
      int row = params_[0] <= 0 ? 1 : params_[0];
      int col = params_[1] <= 0 ? 1 : params_[1];
      s_.GotoXY(std::min(col, width), std::min(row, height));
      break;
    }
    case 'J':
      if (p1 == 2) s_.ClrScr();
      break;
    case 'K':
      if (p1 == 2) s_.GotoXY(1, s_.WhereY());
      s_.ClrEol();
      break;
    case 'm': {
      std::uint8_t a = s_.TextAttr();
      int count = std::min(std::max(paramCount_, 1), 5);
      for (int k = 0; k < count; ++k) {
        int p = params_[k];
        // Parameters build on each other: "0;1;33;44" goes 07h, 0Fh, 0Eh, 1Eh. Mask F8h keeps
        // blink, background and brightness; 8Fh keeps blink and foreground.
        if (p == 0) a = 0x07;
        else if (p == 1) a |= 0x08;
        else if (p == 5) a |= 0x80;
        else if (p == 7) a = 0x70;
        else if (p >= 30 && p <= 37) a = static_cast<std::uint8_t>((a & 0xF8) | kAnsiToPc[p - 30]);
        else if (p >= 40 && p <= 47)
          a = static_cast<std::uint8_t>((a & 0x8F) | (kAnsiToPc[p - 40] << 4));
      }
      s_.SetTextAttr(a);
      break;
    }
    case 's':
      savedX_ = s_.WhereX();
      savedY_ = s_.WhereY();
      break;
    case 'u':
      s_.GotoXY(std::min(savedX_, width), std::min(savedY_, height));
      break;
    default:
      break;  // unknown: skipped whole
  }
}

bool ShowDisplayFile(const std::string& path, Screen& screen, const std::function<void()>& waitKey) {
  struct stat st {};
  // Directories, devices and pipes are turned away before anything is opened.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  auto f = File::TryOpen(path, OpenMode::kRead);
  if (!f) return false;
  DisplayFileView view(screen, waitKey);
  std::string buf(kChunk, '\0');
  std::uint64_t at = 0;
  for (;;) {
    // A short read is fine, since the view accepts any split; only 0 means the end.
    std::size_t got = f->ReadSomeAt(at, buf.data(), buf.size());
    if (got == 0) break;
    at += got;
    if (!view.Feed(std::string_view(buf.data(), got))) break;
  }
  return true;
}

}  // namespace vntx::menuedit
