// Help contexts: where the sysop is, for F1. Each has one topic in
// VNTXUSER.HLP under the same number.
#pragma once

namespace vntx::useredit::help {

inline constexpr int kRecordScreen = 1;
inline constexpr int kJump = 2;
inline constexpr int kNewSecurity = 3;
inline constexpr int kQuestionnaire = 4;
inline constexpr int kColours = 5;
inline constexpr int kSearch = 6;
inline constexpr int kSearchText = 7;
inline constexpr int kAnswerFileName = 8;
inline constexpr int kSave = 13;
// F2 editor: field n (1..34) is topic kFieldBase + n.
inline constexpr int kFieldBase = 13;
inline constexpr int kFieldFirst = 14;
inline constexpr int kFieldLast = 47;
// Flag sets A..D.
inline constexpr int kFlagSetBase = 48;
inline constexpr int kAddUser = 59;
inline constexpr int kTrashcan = 61;
inline constexpr int kVip = 64;
inline constexpr int kExtRecord = 68;
inline constexpr int kUserList = 69;
// Attribute marks: field n (1..13) of the attribute editor on screen 1 is
// kMarkBase + n; fields 12..14 of screen 2 are kMarkBase + 14..16.
inline constexpr int kMarkBase = 70;
inline constexpr int kSysCalls = 90;
inline constexpr int kSysLastCaller = 91;
inline constexpr int kIndex = 99;

}  // namespace vntx::useredit::help
