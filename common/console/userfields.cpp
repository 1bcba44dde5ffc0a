/*
 * Field editors that hold control until a key ends the field, then return its value. Line and
 * number fields pass a configuration to detail::RunLineEdit; the others run their own loop of
 * drawing, GetKey, exit test, help test and edit. They share the header's attributes and insert
 * mode, and the help and idle procedures kept here. The ending key is reported through FieldExit,
 * which the next field overwrites, so a caller has to read it in between.
 */
#include "userfields.h"

#include <optional>

#include "console/fields.h"
#include "console/lineedit.h"
#include "console/screenwriter.h"
#include "console/textutil.h"
#include "platform/terminal.h"
#include "records/dates.h"

namespace vntx::uedit {
namespace {

std::function<void()> gHelp;
std::optional<int> gIdleHook;

// -1 means the key does not end a field. Exits() relies on that sign, and RunLineEdit gets this
// function as its exit test.
int ExitCodeFor(KeyCode k) {
  switch (k) {
    case key::kUp: case key::kShiftTab: return 1;
    case key::kEnter: case key::kTab: case key::kDown: return 2;
    case key::kEsc: return 3;
    case key::kPgUp: return 4;
    case key::kPgDn: return 5;
    default: return -1;
  }
}

// F1 counts as handled even when no help procedure is installed, so it never reaches the editing
// code.
bool HelpKey(KeyCode k) {
  if (k != key::kF1) return false;
  if (gHelp) gHelp();
  return true;
}

// A key that ends the field (sets FieldExit) or calls help: true when the
// field editor has nothing more to do with it.
bool Exits(KeyCode k) {
  int e = ExitCodeFor(k);
  if (e < 0) return false;
  FieldExit = static_cast<std::uint16_t>(e);
  return true;
}

}  // namespace

void SetHelpProc(std::function<void()> help) { gHelp = std::move(help); }
void CallHelpProc() {
  if (gHelp) gHelp();
}

void SetIdleProc(std::function<void()> idle) {
  // The old hook goes first, or both would be installed from then on. An empty function therefore
  // just uninstalls.
  if (gIdleHook) RemoveIdleHook(*gIdleHook);
  gIdleHook.reset();
  if (idle) gIdleHook = AddIdleHook(std::move(idle), 1000);
}

std::uint16_t GetKey() {
  if (Masked) {
    IdleHooksPaused paused;
    return ReadKey();
  }
  return ReadKey();
}

std::string EditLine(int col, int row, int maxLen, int width, std::string_view initial,
                     std::uint8_t markerAttr) {
  detail::LineEditConfig cfg;
  cfg.editAttr = EditAttr;
  cfg.doneAttr = DoneAttr;
  cfg.markerAttr = markerAttr;
  cfg.insertMode = &InsertMode;
  cfg.markersInside = true;
  cfg.masked = Masked;
  cfg.exitCode = ExitCodeFor;
  cfg.special = HelpKey;
  cfg.getKey = [] { return GetKey(); };
  const auto& w = TheScreen().TextWindow();
  auto r = detail::RunLineEdit(w.left + col - 1, w.top + row - 1, maxLen, width, initial, cfg);
  FieldExit = static_cast<std::uint16_t>(r.exit);
  return r.text;
}

std::int32_t EditNumber(std::int32_t min, std::int32_t max, std::int32_t current, int col, int row) {
  int w = NumberFieldWidth(max);
  detail::LineEditConfig cfg;
  cfg.editAttr = EditAttr;
  cfg.doneAttr = DoneAttr;
  cfg.markerAttr = EditAttr;
  cfg.insertMode = &InsertMode;
  cfg.markersInside = true;
  cfg.exitCode = ExitCodeFor;
  cfg.special = HelpKey;
  cfg.getKey = [] { return GetKey(); };
  auto r = detail::RunLineEdit(col, row, w, w, NumText(current), cfg);
  FieldExit = static_cast<std::uint16_t>(r.exit);
  std::int32_t parsed;
  // Eleven characters hold the longest 32-bit value, "-2147483648". Text that does not parse or
  // lies outside min..max yields current, and parsed is read only after a successful parse.
  if (ParseInt32(r.text.substr(0, 11), &parsed) && parsed >= min && parsed <= max) return parsed;
  return current;
}

// The value typed so far is returned on every exit key, Esc included; a caller that wants to
// cancel checks FieldExit and drops it.
std::uint8_t EditChar(int col, int row, std::uint8_t current) {
  std::uint8_t value = current;
  for (;;) {
    WriteAt(col, row, EditAttr, std::string(1, static_cast<char>(value)));
    PlaceCursor(col, row);
    SetCursorShape(NormalCursor());
    KeyCode k = GetKey();
    if (Exits(k)) break;
    if (HelpKey(k)) continue;
    if (k >= 32 && k <= 254) {
      char c = static_cast<char>(k);
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      value = static_cast<std::uint8_t>(c);
    }
  }
  WriteAt(col, row, DoneAttr, std::string(1, static_cast<char>(value)));
  return value;
}

bool EditYesNo(int col, int row, bool current) {
  bool value = current;
  for (;;) {
    WriteAt(col, row, EditAttr, value ? "\xFE" : "\xFA");
    PlaceCursor(col, row);
    SetCursorShape(NormalCursor());
    KeyCode k = GetKey();
    if (Exits(k)) break;
    if (HelpKey(k)) continue;
    if (k == ' ' || k == key::kLeft || k == key::kRight) value = !value;
  }
  WriteAt(col, row, DoneAttr, value ? "\xFE" : "\xFA");
  return value;
}

std::uint8_t EditFlagByte(int col, int row, std::uint8_t flags) {
  // Position 1 is bit 0, and 9 is the place after the last flag, where typing changes nothing but
  // Backspace still works.
  int pos = 1;
  for (;;) {
    WriteAt(col, row, EditAttr, FlagByteText(flags));
    PlaceCursor(col + pos - 1, row);
    SetCursorShape(NormalCursor());
    KeyCode k = GetKey();
    if (Exits(k)) break;
    if (HelpKey(k)) continue;
    auto bit = [&](int p) { return static_cast<std::uint8_t>(1u << (p - 1)); };
    switch (k) {
      case ' ': if (pos <= 8) { flags ^= bit(pos); ++pos; } break;
      case '-': if (pos <= 8) { flags = static_cast<std::uint8_t>(flags & ~bit(pos)); ++pos; } break;
      case 'X': case 'x': if (pos <= 8) { flags |= bit(pos); ++pos; } break;
      case key::kBackspace:
        if (pos > 1) {
          --pos;
          flags = static_cast<std::uint8_t>(flags & ~bit(pos));
        }
        break;
      case key::kLeft: if (pos > 1) --pos; break;
      case key::kRight: if (pos < 9) ++pos; break;
      case key::kHome: pos = 1; break;
      case key::kEnd: pos = 9; break;
      default: break;
    }
  }
  WriteAt(col, row, DoneAttr, FlagByteText(flags));
  return flags;
}

namespace {

// A field of two-digit parts with separators between them ("dd.mm.yy",
// "hh:mm"); positions count from 1, the one after the last digit included.
class PartsField {
 public:
  // text and blank need the same length and a separator at every third position, as PartStart and
  // the stepping functions work out the parts from the position alone.
  PartsField(std::string text, std::string blank, std::string jumpKeys)
      : text_(std::move(text)), blank_(std::move(blank)), jump_(std::move(jumpKeys)) {}

  std::string Run(int col, int row) {
    const std::string initial = text_;
    int pos = 1;
    bool first = true;
    const int last = static_cast<int>(text_.size());
    for (;;) {
      WriteAt(col, row, EditAttr, text_);
      PlaceCursor(col + pos - 1, row);
      SetCursorShape(InsertMode ? InsertCursor() : NormalCursor());
      KeyCode k = GetKey();
      // In insert mode a digit or space as the very first key starts the field afresh. Any other
      // first key, F1 included, ends that chance, so later typing edits the old digits.
      bool wasFirst = first;
      first = false;
      if (Exits(k)) break;
      if (HelpKey(k)) continue;
      if ((k >= '0' && k <= '9') || k == ' ') {
        if (wasFirst && InsertMode) {
          text_ = blank_;
          pos = 1;
        }
        if (pos <= last) {
          int start = PartStart(pos);
          // Inserting at the tens place shifts the old tens digit to the ones: 3 typed at the
          // start of "12" gives "31".
          if (InsertMode && pos == start) text_[static_cast<std::size_t>(start)] = text_[static_cast<std::size_t>(start - 1)];
          text_[static_cast<std::size_t>(pos - 1)] = static_cast<char>(k);
          pos = Next(pos);
        }
      } else if (jump_.find(static_cast<char>(k & 0xFF)) != std::string::npos && k < 256) {
        int start = PartStart(pos);
        // A separator key typed after one digit closes the part: from position 2 of "1 .00.00" the
        // cursor moves to 4, and the normalising below makes it "01.00.00". In the last part the
        // key does nothing.
        if (pos == start + 1 && start + 2 < last) {
          text_[static_cast<std::size_t>(pos - 1)] = ' ';
          pos = start + 3;
        }
      } else {
        switch (k) {
          case key::kBackspace:
            if (pos > 1) {
              pos = Prev(pos);
              Pull(pos);
            }
            break;
          case key::kDel: if (pos <= last) Pull(pos); break;
          case key::kLeft: if (pos > 1) pos = Prev(pos); break;
          case key::kRight: if (pos <= last) pos = Next(pos); break;
          case key::kCtrlLeft: {
            int start = PartStart(std::min(pos, last));
            pos = (pos == start && start > 1) ? start - 3 : start;
            break;
          }
          case key::kCtrlRight: {
            int start = PartStart(std::min(pos, last));
            if (start + 3 <= last) pos = start + 3;
            break;
          }
          case key::kHome: pos = 1; break;
          case key::kEnd: pos = last + 1; break;
          case key::Ctrl('Y'): text_ = blank_; pos = 1; break;
          case key::Ctrl('R'): text_ = initial; pos = 1; break;
          case key::kIns: InsertMode = !InsertMode; break;
          default: break;
        }
      }
      // The part under the cursor may stay half blank while it is typed; the others are filled to
      // two digits. min() maps the place after the end to the last part.
      NormaliseExcept(PartStart(std::min(pos, last)));
    }
    // No part starts at -1, so this fills every part and the returned text has no blanks left.
    NormaliseExcept(-1);
    WriteAt(col, row, DoneAttr, text_);
    SetCursorShape(NormalCursor());
    return text_;
  }

 private:
  // 1-based start of the part holding a position.
  static int PartStart(int pos) { return ((pos - 1) / 3) * 3 + 1; }
  int Next(int pos) const {
    ++pos;
    // The size test keeps the place after the last digit from being skipped: with 8 characters, 8
    // goes to 9, although 9 is divisible by 3.
    if (pos <= static_cast<int>(text_.size()) && pos % 3 == 0) ++pos;  // over a separator
    return pos;
  }
  static int Prev(int pos) {
    --pos;
    if (pos % 3 == 0) --pos;
    return pos;
  }
  // Blanks the digit at pos and pulls the rest of its part left.
  void Pull(int pos) {
    int start = PartStart(pos);
    // Deleting the tens digit of "12" leaves "2 ", deleting the ones digit leaves "1 ".
    if (pos == start) text_[static_cast<std::size_t>(start - 1)] = text_[static_cast<std::size_t>(start)];
    text_[static_cast<std::size_t>(start)] = ' ';
  }
  void NormaliseExcept(int keepStart) {
    for (int start = 1; start < static_cast<int>(text_.size()); start += 3) {
      if (start == keepStart) continue;
      char& a = text_[static_cast<std::size_t>(start - 1)];
      char& b = text_[static_cast<std::size_t>(start)];
      // Two blanks become "00"; a lone digit is taken as the ones, so "1 " becomes "01".
      if (a == ' ' && b == ' ') { a = '0'; b = '0'; }
      else if (a == ' ') a = '0';
      else if (b == ' ') { b = a; a = '0'; }
    }
  }

  std::string text_;
  std::string blank_;
  std::string jump_;
};

std::string Two(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v < 0 ? 0 : v % 100);
  return buf;
}

}  // namespace

std::string EditDate(int col, int row, std::string_view mmddyy) {
  DateParts d = ParseDateText(mmddyy);
  PartsField f(Two(d.day) + "." + Two(d.month) + "." + Two(d.yy), "  .  .  ", ".");
  std::string t = f.Run(col, row);
  // Characters 0-1 are the day, 3-4 the month and 6-7 the year, so "16.12.26" goes back to
  // "12-16-26".
  return t.substr(3, 2) + "-" + t.substr(0, 2) + "-" + t.substr(6, 2);
}

std::string EditTime(int col, int row, std::string_view hhmm) {
  auto num = [](std::string_view s) {
    int v = 0;
    for (char c : s) {
      // Blanks are skipped, so " 9" counts as 9; any other non-digit makes the whole part 0.
      if (c == ' ') continue;
      if (c < '0' || c > '9') return 0;
      v = v * 10 + (c - '0');
    }
    return v;
  };
  std::string h = hhmm.size() >= 2 ? Two(num(hhmm.substr(0, 2))) : "00";
  std::string m = hhmm.size() >= 5 ? Two(num(hhmm.substr(3, 2))) : "00";
  PartsField f(h + ":" + m, "  :  ", ".:");
  return f.Run(col, row);
}

}  // namespace vntx::uedit
