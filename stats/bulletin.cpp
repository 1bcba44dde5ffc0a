#include "stats/bulletin.h"

#include <cstdio>

#include "stats/numbers.h"

namespace vntx::rankmill {
namespace {

constexpr std::string_view kEol = "\r\n";
constexpr std::string_view kEsc = "\x1b[";
constexpr char kPageBreak = '\x0c';
constexpr char kWaitEnter = '\x01';
constexpr char kBegin = '\x05';
// Box drawing in CP437.
constexpr char kTopLeft = '\xDA', kHorizontal = '\xC4', kTopRight = '\xBF', kVertical = '\xB3',
               kTeeLeft = '\xC3', kTeeRight = '\xB4', kBottomLeft = '\xC0', kBottomRight = '\xD9';
constexpr int kBoxWidth = 74;
// Titles of the statistics page are centred over the 78 columns the boxes
// of the lists take.
constexpr int kPageWidth = 78;
// The figures' colons stand in one column: eight spaces, the words padded
// to 34 columns, ": ".
constexpr int kLabelWidth = 34;
constexpr std::string_view kIndent = "        ";

std::string Rule(char left, char right) {
  return std::string("  ") + left + std::string(kBoxWidth, kHorizontal) + right;
}

std::string PaddedLabel(std::string_view words) {
  std::string s = std::string(kIndent) + std::string(words);
  int pad = kLabelWidth - static_cast<int>(words.size());
  if (pad > 0) s.append(static_cast<std::size_t>(pad), ' ');
  return s + ": ";
}

std::string Centred(const std::string& text) {
  int room = kPageWidth - static_cast<int>(text.size());
  if (room <= 0) return text;  // a long title is written whole
  int left = room / 2;
  return std::string(static_cast<std::size_t>(left), ' ') + text +
         std::string(static_cast<std::size_t>(room - left), ' ');
}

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
  int m = t.month >= 1 && t.month <= 12 ? t.month : 1;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%2d-%s-%02d at %02d:%02d", t.day % 100, kMonths[m - 1],
                ((t.year % 100) + 100) % 100, t.hour % 100, t.minute % 100);
  return buf;
}

std::string CreditLine() { return "RANKMILL 1.0 - Vantorix bulletin generator"; }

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

// One line of the statistics page. `escape`: in the .ANS file the words are
// followed by a cursor move to the colon instead of the padding.
struct Bulletins::Figure {
  std::string_view words;
  bool escape;
  std::string value;
  std::string_view ansWords = {};  // when the .ANS file words it otherwise
};

void Bulletins::Figures(const Figure* rows, std::size_t count, Files to) {
  for (std::size_t i = 0; i < count; ++i) {
    const Figure& f = rows[i];
    if (to != kAnsOnly) {
      asc_ += PaddedLabel(f.words) + f.value;
      asc_ += kEol;
    }
    if (to == kAscOnly) continue;
    std::string_view words = f.ansWords.empty() ? f.words : f.ansWords;
    ans_ += C(kStatLabel);
    if (f.escape) {
      ans_ += std::string(kIndent) + std::string(words) + std::string(kEsc) +
              std::to_string(kLabelWidth - static_cast<int>(words.size())) + "C: ";
    } else {
      ans_ += PaddedLabel(words);
    }
    ans_ += C(kStatValue) + f.value;
    ans_ += kEol;
  }
}

void Bulletins::SectionTitle(std::string_view words, Files to) {
  std::string line = Centred(std::string(words) + bbs_ + " on " + date_);
  if (to != kAnsOnly) {
    asc_ += line;
    asc_ += kEol;
    asc_ += kEol;
  }
  if (to != kAscOnly) {
    ans_ += C(kSectionTitle) + line;
    ans_ += kEol;
    ans_ += kEol;
  }
}

void Bulletins::AddStatistics(const SystemFigures& f, bool showAge) {
  const std::string kb = " Kilobytes";
  auto s = [](std::int64_t v) { return std::to_string(v); };
  const Figure downloads[] = {
      {"Total Downloads performed", true, s(f.downloads)},
      {"Avg. Download times for each user", false, Average(f.downloads, f.users, 1)},
      {"Your Download Times", true, "\x06S"},
      {"Total Download from System", true,
       s(f.downloadKb) + " Kilobytes (" + DecimalQuotient(f.downloadKb, 1024, 3) + " Mb.)"},
      {"Avg. Size of Each download", true, Average(f.downloadKb, f.downloads, 3) + kb},
      {"Avg. Download for each user", false, Average(f.downloadKb, f.users, 3) + kb},
      {"Your Download Kilobytes", true, "\x06T" + kb},
      {"Avg. Download for each call", false, Average(f.downloadKb, f.calls, 3) + kb},
  };
  const Figure uploads[] = {
      {"Total Uploads Performed", true, s(f.uploads)},
      {"Avg. Upload times for each user", false, Average(f.uploads, f.users, 1)},
      {"Your Upload Times", true, "\x06Q"},
      {"Total Upload To System", true,
       s(f.uploadKb) + " Kilobytes (" + DecimalQuotient(f.uploadKb, 1024, 3) + " Mb.)"},
      {"Avg. Size of each Upload", true, Average(f.uploadKb, f.uploads, 3) + kb},
      {"Avg. Upload From each user", false, Average(f.uploadKb, f.users, 3) + kb},
      {"Your Upload Kilobytes", true, "\x06R" + kb},
      {"Avg. Upload for each call", true, Average(f.uploadKb, f.calls, 3) + kb},
  };
  const Figure system[] = {
      {"Total Calls To System", true, s(f.calls) + " Calls"},
      {"Avg. Call(s) from each user", false, Average(f.calls, f.users, 1) + " Calls"},
      {"Total Minutes used in system", true, s(f.minutes) + " Min"},
      {"Avg. Minutes used by each user", false, Average(f.minutes, f.extUsers, 1) + " Min"},
      {"Your Calls", true, "\x06P Calls"},
      {"Total users in system", true, s(f.users)},
      {"User's average age", true, Average(f.ageSum, f.ageCount, 1)},
  };
  const Figure messages[] = {
      {"Messages in message base", true, "\x0b" "C Messages", "Messages In Message Base"},
      {"Total Messages Posted", true, s(f.messages) + " Messages"},
      {"Avg. Message(s) from each user", false, Average(f.messages, f.users, 1) + " Messages"},
      {"Your Messages", true, "\x06M Messages"},
      {"Avg. Message(s) for each Call", false, Average(f.messages, f.calls, 1) + " Messages"},
  };
  const std::size_t systemRows = showAge ? std::size(system) : std::size(system) - 1;

  PageStart();
  SectionTitle("File Area statistics from ", kBoth);
  Figures(downloads, std::size(downloads), kBoth);
  asc_ += kEol;
  ans_ += kEol;
  Figures(uploads, std::size(uploads), kBoth);
  asc_ += kEol;
  ans_ += kEol;
  asc_ += std::string("                           Press <ENTER> To Continue") + kWaitEnter;
  asc_ += kEol;
  ans_ += C(kEnterLine) + std::string(kEsc) + "27CPress ";
  EnterLineAns();

  // The colour file goes on with the system, the plain one with the
  // message base; only the colour file has an empty line after its last
  // section.
  SectionTitle("System statistics from ", kAnsOnly);
  Figures(system, systemRows, kAnsOnly);
  ans_ += kEol;
  SectionTitle("Message Base statistics from ", kAnsOnly);
  Figures(messages, std::size(messages), kAnsOnly);
  ans_ += kEol;
  ans_ += C(kEnterLine) + std::string(kEsc) + "27CPress ";
  EnterLineAns();

  SectionTitle("Message Base statistics from ", kAscOnly);
  Figures(messages, std::size(messages), kAscOnly);
  asc_ += kEol;
  SectionTitle("System statistics from ", kAscOnly);
  Figures(system, systemRows, kAscOnly);
}

}  // namespace vntx::rankmill
