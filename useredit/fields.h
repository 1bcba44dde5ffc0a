// The 34 fields of a user as the record screens show them and the field
// editor (F2) edits them, in the editor's order.
#pragma once

#include <cstdint>
#include <string>

#include "userfiles.h"

namespace vntx::useredit {

enum class FieldKind { kText, kPassword, kNumber, kDate, kTime, kChar, kSex };

struct FieldDef {
  int no;
  int screen, col, row, width;
  bool ext;  // lives in the extended record
  FieldKind kind;
  std::int32_t min = 0, max = 0;  // numbers
  int maxLen = 0;                 // texts
};

inline constexpr int kFieldCount = 34;
inline constexpr int kFirstScreen2Field = 26;

const FieldDef& Field(int no);

// What the screen shows in the field (exactly `width` characters).
std::string FieldDisplay(const LoadedUser& u, int no);

// Stored values: texts (also dates and times, as stored), numbers.
std::string FieldString(const LoadedUser& u, int no);
void SetFieldString(LoadedUser& u, int no, const std::string& v);
std::int32_t FieldNumber(const LoadedUser& u, int no);
void SetFieldNumber(LoadedUser& u, int no, std::int32_t v);

// "mm-dd-yy" as the screens show it: "dd.mm.yy".
std::string ShownDate(const std::string& stored);

}  // namespace vntx::useredit
