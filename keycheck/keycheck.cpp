/*
 * Shows key and mouse events in a fixed 80 by 25 layout, with a scrolling log beneath the current
 * state. RunKeyCheck draws the frame, then loops: it reads an event, refreshes the header and the
 * held modifiers, asks the hooks for the event's bytes and turns both into log lines through
 * LogLines and RawBytesText. The log and the last known terminal data live in RunKeyCheck and are
 * shared with an idle hook, which redraws when the size or the kitty state changes between events.
 */
#include "keycheck.h"

#include <cstdio>
#include <deque>
#include <vector>

#include "console/screenwriter.h"
#include "console/textutil.h"
#include "platform/keycodes.h"
#include "platform/keydecoder.h"
#include "platform/terminal.h"
#include "platform/textwrap.h"

namespace vntx {
namespace {

constexpr std::uint8_t kTitleAttr = 0x1F;
constexpr std::uint8_t kTextAttr = 0x07;
constexpr std::uint8_t kLabelAttr = 0x0B;
constexpr std::uint8_t kValueAttr = 0x0E;
constexpr std::uint8_t kHelpAttr = 0x70;
// First and last log row, both used: 22 - 9 + 1 gives 14 lines.
constexpr int kLogTop = 9;
constexpr int kLogBottom = 22;
constexpr int kLogWidth = 78;
// Where the bytes start in a log line: code, name and modifier columns.
constexpr int kBytesColumn = 43;
// More bytes than any key sends: a paste is shown by its start.
constexpr std::size_t kMaxRawShown = 32;

// Clears the whole screen, so a caller in mid-run has to write the log again afterwards.
void DrawFrame(const KeyCheckInfo& info) {
  Screen& s = TheScreen();
  s.Window(1, 1, 80, 25);
  s.SetTextAttr(kTextAttr);
  s.ClrScr();
  WriteAt(1, 1, kTitleAttr, PadRight(" KEYCHECK - the keys as the Vantorix programs read them", ' ', 80));
  char buf[160];
  std::snprintf(buf, sizeof buf, "TERM=%s  size %dx%d  charset %s  kitty keys %s%s",
                info.term.empty() ? "(none)" : info.term.c_str(), info.cols, info.rows,
                info.charset.c_str(), info.kitty ? "on" : "off",
                info.linuxConsole ? "  Linux console" : "");
  WriteAt(2, 3, kLabelAttr, PadRight(buf, ' ', 78));
  WriteAt(2, 5, kLabelAttr, "Held now :");
  WriteAt(2, 6, kLabelAttr, "Last key :");
  WriteAt(2, 8, kLabelAttr, PadRight("Code   Name                 Modifiers      Bytes from the terminal", ' ', 78));
  WriteAt(1, 25, kHelpAttr,
          PadRight(" Press any key to see its code.  Esc three times in a row ends.  Ctrl-C quits.", ' ', 80));
}

// The padding wipes out the rest of a longer text from before.
void DrawHeld(std::uint16_t flags) {
  WriteAt(13, 5, kValueAttr, PadRight(ShiftFlagsText(flags), ' ', 30));
}

// One event's lines: the bytes that do not fit go on lines of their own
// under the bytes column, so that nothing the terminal sent is cut off.
std::vector<std::string> LogLines(const InputEvent& e, const std::string& raw) {
  char buf[200];
  if (e.kind == InputEvent::Kind::kMouse) {
    const char* b = e.mouse.button == 0 ? "left" : e.mouse.button == 1 ? "middle"
                  : e.mouse.button == 2 ? "right" : e.mouse.button == 64 ? "wheel up"
                  : e.mouse.button == 65 ? "wheel down" : "other";
    std::snprintf(buf, sizeof buf, "mouse  %s %s at column %d, row %d", b,
                  e.mouse.press ? "click" : "release", e.mouse.col, e.mouse.row);
    return {buf};
  }
  std::string name = IsNoCp437(e) ? "(not in CP437)" : KeyName(e.key);
  std::snprintf(buf, sizeof buf, "%04Xh  %-20s %-14s ", e.key, name.c_str(), ShiftFlagsText(e.flags).c_str());
  std::string head = buf;
  // The format above fills 5+2+20+1+14+1 = 43 characters. A longer key name would push the columns
  // right; cutting here keeps the bytes column in place.
  head.resize(kBytesColumn, ' ');
  const std::size_t width = kLogWidth - kBytesColumn;
  std::string bytes = RawBytesText(raw);
  std::vector<std::string> pieces;
  // RawBytesText puts two blanks between codes and characters but one between codes, so the first
  // pair marks the border. ESC [ 1 5 ; 5 ~ takes 38 characters, more than the 35 available, and is
  // split; ESC [ A takes 18 and stays whole.
  std::size_t split = bytes.find("  ");
  if (bytes.size() <= width || split == std::string::npos) {
    pieces = WrapAtBlanks(bytes, width);
  } else {  // the codes, then the characters, each on lines of their own
    pieces = WrapAtBlanks(bytes.substr(0, split), width);
    for (auto& p : WrapAtBlanks(bytes.substr(split + 2), width)) pieces.push_back(p);
  }
  std::vector<std::string> lines;
  for (const auto& piece : pieces)
    lines.push_back((lines.empty() ? head : std::string(kBytesColumn, ' ')) + piece);
  if (lines.empty()) lines.push_back(head);
  return lines;
}

}  // namespace

std::string RawBytesText(const std::string& raw) {
  std::string hex, shown;
  char buf[8];
  for (char c : raw.substr(0, kMaxRawShown)) {
    // char may be signed; without the cast a byte such as C3 would be negative and count as a
    // control character.
    auto b = static_cast<unsigned char>(c);
    std::snprintf(buf, sizeof buf, "%02x ", b);
    hex += buf;
    // ESC is taken out first, as it would otherwise show as ^[. Other control codes get 64 added:
    // 0D is 13, giving 77, so ^M.
    if (b == 0x1B) shown += "ESC ";
    else if (b < 0x20) { shown += '^'; shown += static_cast<char>(b + 64); shown += ' '; }
    else if (b == 0x7F) shown += "DEL ";
    else if (b < 0x80) { shown += static_cast<char>(b); shown += ' '; }
    else shown += ". ";
  }
  if (raw.size() > kMaxRawShown) hex += "... ";
  return hex + " " + shown;
}

int RunKeyCheck(const KeyCheckHooks& hooks) {
  KeyCheckInfo info = hooks.info ? hooks.info() : KeyCheckInfo{};
  DrawFrame(info);
  if (auto* t = CurrentTerminal()) t->EnableMouse(true);
  std::deque<std::string> log;
  int escs = 0;
  SetCursorShape(cursor::kHidden);
  DrawHeld(ShiftFlags());
  // What the terminal tells about itself can change while no key comes
  // (its answer to the keyboard query, a resize): look on every wake-up.
  auto refresh = [&] {
    KeyCheckInfo now = hooks.info ? hooks.info() : KeyCheckInfo{};
    if (now.cols != info.cols || now.rows != info.rows || now.kitty != info.kitty) {
      info = now;
      DrawFrame(info);
      for (std::size_t i = 0; i < log.size(); ++i)
        WriteAt(2, kLogTop + static_cast<int>(i), kTextAttr, PadRight(log[i], ' ', 78));
    }
  };
  int hook = AddIdleHook(refresh, 60000);
  for (;;) {
    auto e = ReadEvent(-1, true);
    if (!e) continue;
    refresh();
    // Done before modifier events are dropped below, so that pressing Shift alone can still update
    // the display.
    DrawHeld(ShiftFlags());
    if (e->kind == InputEvent::Kind::kModifiers) continue;
    if (e->kind == InputEvent::Kind::kMouse && !e->mouse.press) continue;
    std::string raw = hooks.rawBytes ? hooks.rawBytes() : std::string();
    std::vector<std::string> lines = LogLines(*e, raw);
    if (e->kind == InputEvent::Kind::kKey) {
      char last[80];
      std::snprintf(last, sizeof last, "%04Xh  %-20s %s", e->key, KeyName(e->key).c_str(),
                    ShiftFlagsText(e->flags).c_str());
      WriteAt(13, 6, kValueAttr, PadRight(last, ' ', 66));
      // Another key starts the count again: Esc, Esc, A, Esc leaves 1. Mouse and modifier events
      // do not touch it.
      escs = e->key == key::kEsc ? escs + 1 : 0;
      if (IsNoCp437(*e)) WriteAt(13, 6, kValueAttr, PadRight("no CP437 code: the programs ignore it", ' ', 66));
    }
    log.insert(log.end(), lines.begin(), lines.end());
    while (static_cast<int>(log.size()) > kLogBottom - kLogTop + 1) log.pop_front();
    for (std::size_t i = 0; i < log.size(); ++i)
      WriteAt(2, kLogTop + static_cast<int>(i), kTextAttr, PadRight(log[i], ' ', 78));
    // Checked after drawing, so the third Esc still appears in the log.
    if (escs >= 3) break;
  }
  // The hook holds references to info and log, so it must go before they do.
  RemoveIdleHook(hook);
  if (auto* t = CurrentTerminal()) t->EnableMouse(false);
  return 0;
}

}  // namespace vntx
