// The statistics page of the bulletins.
#include "stats/bulletin.h"

#include "stats/bulletin_bytes.h"
#include "stats/numbers.h"

namespace vntx::rankmill {
namespace {

using namespace bulletin_bytes;

// Titles of the statistics page are centred over the 78 columns the boxes
// of the lists take.
constexpr int kPageWidth = 78;
// The figures' colons stand in one column: eight spaces, the words padded
// to 34 columns, ": ".
constexpr int kLabelWidth = 34;
constexpr std::string_view kIndent = "        ";

// "Your Calls" has 10 characters, gets 24 spaces and then ": ", which puts the colon after 8 + 34
// columns. Words longer than 34 are not cut; they push the colon to the right.
std::string PaddedLabel(std::string_view words) {
  std::string s = std::string(kIndent) + std::string(words);
  int pad = kLabelWidth - static_cast<int>(words.size());
  if (pad > 0) s.append(static_cast<std::size_t>(pad), ' ');
  return s + ": ";
}

// Pads both sides to the full width, with an odd space going to the right. A title of 59
// characters leaves 19, so 9 go before it and 10 after.
std::string Centred(const std::string& text) {
  int room = kPageWidth - static_cast<int>(text.size());
  if (room <= 0) return text;  // a long title is written whole
  int left = room / 2;
  return std::string(static_cast<std::size_t>(left), ' ') + text +
         std::string(static_cast<std::size_t>(room - left), ' ');
}

}  // namespace

// One line of the statistics page. `escape`: in the .ANS file the words are
// followed by a cursor move to the colon instead of the padding.
struct Bulletins::Figure {
  std::string_view words;
  bool escape;
  std::string value;
  std::string_view ansWords = {};  // when the .ANS file words it otherwise
};

// Appends the rows in table order to one file or to both. The plain file gets label and value, the
// colour file the same with a colour selection before each part.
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
    // The move is counted from the words really written, ansWords included: 25 characters give 34
    // - 25 = 9 columns, 24 give 10. Nothing stops it at zero as in PaddedLabel, so words marked
    // `escape` have to stay shorter than 34.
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

// `words` has to end in a space because the BBS name follows directly. The line is centred before
// the colour is put in front, so escape bytes do not count as width.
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

// Adds one page to both texts. The tables are built once and passed to Figures for either file, so
// both show the same values.
void Bulletins::AddStatistics(const SystemFigures& f, bool showAge) {
  const std::string kb = " Kilobytes";
  auto s = [](std::int64_t v) { return std::to_string(v); };
  // The "Your" rows take nothing from `f`: their control byte and letter go into both files as
  // they stand. Averages of counts have one decimal, those of kilobytes three, so 16 downloads by
  // 5 users give 3.2, and 889 Kb in 16 downloads give 55.563.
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
  // Minutes are averaged over the records of VUSERS.BBS, calls over those of USERS.BBS. The age
  // row has to stay last, since it is dropped by shortening the count.
  const Figure system[] = {
      {"Total Calls To System", true, s(f.calls) + " Calls"},
      {"Avg. Call(s) from each user", false, Average(f.calls, f.users, 1) + " Calls"},
      {"Total Minutes used in system", true, s(f.minutes) + " Min"},
      {"Avg. Minutes used by each user", false, Average(f.minutes, f.extUsers, 1) + " Min"},
      {"Your Calls", true, "\x06P Calls"},
      {"Total users in system", true, s(f.users)},
      {"User's average age", true, Average(f.ageSum, f.ageCount, 1)},
  };
  // The first value is split into two literals because C is a hex digit and would otherwise become
  // part of the \x0b escape.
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
  // The one pause of this page in the plain file; the colour file has a second one after its last
  // section.
  asc_ += std::string("                           Press <ENTER> To Continue") + kWaitEnter;
  asc_ += kEol;
  // EnterLineAns writes the rest of the line after "Press ".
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
