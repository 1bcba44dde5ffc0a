// Field editors of the user editor (the older generation; the newer one of
// the menu editor and node manager is fields.h).
//
// Differences from the newer generation: exit keys are always active and
// numbered differently, F1 calls the installed help procedure (the field
// stays open), the installed idle procedure runs while a key is awaited
// (except in masked entry), a masked mode shows "*" per character, scroll
// markers sit in the field's own end columns in an attribute the caller
// passes, and there are date, time and one-byte flag fields.
//
//   FieldExit   key
//   1           Up, Shift-Tab
//   2           Enter, Tab, Down
//   3           Esc
//   4 / 5       PgUp / PgDn
//
//   uedit::EditAttr = 0x0F; uedit::DoneAttr = 0x0E;
//   uedit::SetHelpProc([] { ShowHelp(context); });
//   uedit::SetIdleProc([] { DrawClock(); });   // called about once a second
//   std::string n = uedit::EditLine(16, 2, 35, 35, name, 0x0F);
//   if (uedit::FieldExit == 3) ...
//   std::string d = uedit::EditDate(16, 10, "12-16-26");  // shows 16.12.26
//
// Positions are absolute screen columns and rows except EditLine's, which
// count from the current text window like the newer generation's (the
// whole screen in the user editor).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vntx::uedit {

inline std::uint8_t EditAttr = 0x0F;
inline std::uint8_t DoneAttr = 0x0E;
inline bool InsertMode = true;
inline bool Masked = false;
inline std::uint16_t FieldExit = 0;

void SetHelpProc(std::function<void()> help);
// Calls the installed help procedure (ListBox's F1).
void CallHelpProc();
// The idle procedure runs while a key is awaited (at least once a second).
void SetIdleProc(std::function<void()> idle);

// Key reader of this generation: the idle procedure runs while waiting,
// except in masked entry.
std::uint16_t GetKey();

std::string EditLine(int col, int row, int maxLen, int width, std::string_view initial,
                     std::uint8_t markerAttr);
// Refused input keeps the current value; the typed text stays on screen.
std::int32_t EditNumber(std::int32_t min, std::int32_t max, std::int32_t current, int col, int row);
std::uint8_t EditChar(int col, int row, std::uint8_t current);
bool EditYesNo(int col, int row, bool current);
std::uint8_t EditFlagByte(int col, int row, std::uint8_t flags);
// Stored "mm-dd-yy", shown and edited as dd.mm.yy.
std::string EditDate(int col, int row, std::string_view mmddyy);
// "hh:mm".
std::string EditTime(int col, int row, std::string_view hhmm);

}  // namespace vntx::uedit
