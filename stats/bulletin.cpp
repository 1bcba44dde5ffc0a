/*
 * Builds each list page in two forms at once: every step adds matching content to the plain text
 * and to the text with ANSI codes. AddList runs the steps in a fixed order: page break and credit,
 * title, column heads, one row per entry, totals, then the wait for Enter. Both strings only grow,
 * so pages stand in the order they were added. The column widths in Head, Row and Foot are set by
 * hand and must be changed together.
 */
#include "stats/bulletin.h"

#include <cstdio>

#include "stats/bulletin_bytes.h"
#include "stats/numbers.h"

namespace vntx::rankmill {
namespace {

using namespace bulletin_bytes;

// Cells between the two side borders. A row fills them exactly: 4 + 2 + 36 + 5 + 9 + 5 + 1 + 12 =
// 74.
constexpr int kBoxWidth = 74;

std::string Rule(char left, char right) {
  return std::string("  ") + left + std::string(kBoxWidth, kHorizontal) + right;
}

// DecimalQuotient must not get a divisor of 0, so a total of 0 prints as 0.0. For 812 of 1234 it
// divides 81200 by 1234 and gives 65.8.
std::string Percent(std::int64_t value, std::int64_t total) {
  return total == 0 ? std::string("0.0") : DecimalQuotient(value * 100, total, 1);
}

}  // namespace

ListKind ListKindFor(char letter) {
  switch (letter) {
    case 'D': return {"Downloaders", "Downloads  ", "Total Download Times"};
    case 'U': return {"Uploaders", "Uploads    ", "Total Upload Times  "};
    case 'S': return {"Downloaders (KB)", "Download KB", "Total Downloads (Kb)"};
    case 'R': return {"Uploaders (KB)", "Upload KB  ", "Total Uploads (Kb)  "};
    case 'M': return {"Message Writers", " Messages  ", "Total Msgs Posted   "};
    case 'C': return {"Callers", "  Calls    ", "Total Times Online  "};
    case 'T': return {"Time users", " Time used ", "Total minutes used  "};
    default: return {"", " Messages  ", "Total messages      "};
  }
}

std::string FormatBulletinDate(const DateTime& t) {
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // A month outside 1..12 prints as Jan instead of indexing outside the table.
  int m = t.month >= 1 && t.month <= 12 ? t.month : 1;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%2d-%s-%02d at %02d:%02d", t.day % 100, kMonths[m - 1],
                ((t.year % 100) + 100) % 100, t.hour % 100, t.minute % 100);
  return buf;
}

std::string CreditLine() { return "RANKMILL 1.0 - Vantorix bulletin generator"; }

// The end byte is not stored here: Asc() and Ans() add it to the copy they return, so lists can
// still be added afterwards.
Bulletins::Bulletins(const Colours& colours, std::string bbsName, std::string date)
    : colours_(colours), bbs_(std::move(bbsName)), date_(std::move(date)), asc_(1, kBegin), ans_(1, kBegin) {}

void Bulletins::PageStart() {
  std::string credit = CreditLine();
  asc_ += kPageBreak;
  asc_ += kEol;
  asc_ += credit;
  asc_ += kEol;
  ans_ += kPageBreak;
  ans_ += kEol;
  ans_ += "  ";
  ans_ += kEsc;
  ans_ += "1;33;41m    " + credit + "    ";
  // The red background has to be switched off here: the bright colours of AnsiColour set only the
  // text colour and bold, and would leave it on.
  ans_ += kEsc;
  ans_ += "40m";
  ans_ += kEol;
  ans_ += kEol;
}

void Bulletins::Title(const std::string& words) {
  asc_ += kEol;
  asc_ += words + bbs_ + " on " + date_;
  asc_ += kEol;
  ans_ += C(kTitleText) + words + C(kTitleBbs) + bbs_ + C(kTitleText) + " on " + C(kTitleDate) + date_;
  ans_ += kEol;
}

void Bulletins::Head(const ListKind& kind, std::int64_t total) {
  const std::string columns = std::string(" No.  Name                               ") +
                              std::string(kind.heading) + "  Percents of ";
  std::string rule = "  +" + std::string(kBoxWidth, '-') + "+";
  asc_ += rule;
  asc_ += kEol;
  asc_ += "  I" + columns + PadLeft(total, 7) + " I";
  asc_ += kEol;
  asc_ += rule;
  asc_ += kEol;
  ans_ += C(kFrame) + Rule(kTopLeft, kTopRight);
  ans_ += kEol;
  ans_ += C(kFrame) + "  " + kVertical + C(kHeading) + columns + C(kHeadingTotal) + PadLeft(total, 7) +
          C(kFrame) + " " + kVertical;
  ans_ += kEol;
  ans_ += C(kFrame) + Rule(kTeeLeft, kTeeRight);
  ans_ += kEol;
}

void Bulletins::Row(int i, const RankEntry& e, std::int64_t total) {
  const std::string pct = PadLeft(Percent(e.value, total), 5);
  const std::string value = PadLeft(e.value, 5);
  // The name column is 36 wide. A name of 10 characters gets a gap of 26; one of 36 or more still
  // gets 1, which keeps name and value apart but pushes the right border out.
  int gap = 36 - static_cast<int>(e.name.size());
  if (gap < 1) gap = 1;
  asc_ += "  I" + PadLeft(i, 4) + ". " + e.name + std::string(static_cast<std::size_t>(gap), ' ') + value +
          "         " + pct + "%            I";
  asc_ += kEol;
  ans_ += C(kFrame) + "  " + kVertical + C(kRowNumber) + PadLeft(i, 4) + "." + C(kRowName) + " " + e.name;
  ans_ += std::string(kEsc) + std::to_string(gap) + "C" + C(kRowValue) + value + std::string(kEsc) + "9C" +
          C(kRowPercent) + pct + "%" + C(kFrame) + std::string(kEsc) + "12C" + kVertical;
  ans_ += kEol;
}

void Bulletins::Foot(const ListKind& kind, int n, std::int64_t total) {
  asc_ += "  +" + std::string(kBoxWidth, '-') + "+";
  asc_ += kEol;
  // The totals line takes the number after the last row, 21 under 20 rows. The total can exceed
  // the sum of the rows, because RankUsers and RankTime also add up users who did not make the
  // list.
  asc_ += "   " + PadLeft(n + 1, 4) + ". " + std::string(kind.totalLabel) + "    " + PadLeft(total, 7) +
          "                100.0%";
  asc_ += kEol;
  ans_ += C(kFrame) + Rule(kBottomLeft, kBottomRight);
  ans_ += kEol;
  ans_ += C(kRowNumber) + "   " + PadLeft(n + 1, 4) + ". " + C(kRowName) + std::string(kind.totalLabel) +
          std::string(14, ' ') + C(kRowValue) + PadLeft(total, 7) + C(kRowPercent) + "         100.0%";
  ans_ += kEol;
}

void Bulletins::EnterLineAns() {
  // The colour reset at the end keeps the colour of this line from carrying over to what follows.
  ans_ += std::string(kEsc) + "37;1m<" + kHorizontal + kBottomRight + C(kEnterLine) +
          " To Continue" + kWaitEnter + std::string(kEsc) + "0m";
  ans_ += kEol;
}

void Bulletins::Close() {
  asc_ += kEol;
  asc_ += std::string("                            Press <ENTER> To Continue ") + kWaitEnter;
  asc_ += kEol;
  ans_ += kEol;
  ans_ += C(kEnterLine) + std::string(kEsc) + "30CPress ";
  EnterLineAns();
}

void Bulletins::AddList(const ListKind& kind, const Ranking& r) {
  PageStart();
  Title(kind.title.empty() ? std::string("    Most active message boards in ")
                           : "    Best " + std::string(kind.title) + " in ");
  Head(kind, r.total);
  const auto& rows = r.list.entries();
  for (std::size_t i = 0; i < rows.size(); ++i) Row(static_cast<int>(i) + 1, rows[i], r.total);
  Foot(kind, static_cast<int>(rows.size()), r.total);
  Close();
}

}  // namespace vntx::rankmill
