// The two bulletins of one run, built side by side in memory: the plain
// text (.ASC) and the one with ANSI colours (.ANS).
//
// Both are CP437 with CR LF line ends, start with byte 5 and end with byte 4
// (no line end after it); every list and the statistics page begin with a
// page break (byte 12). Bytes 6 and 11 followed by a letter are display
// codes the BBS fills in with the reader's own figures; byte 1 waits for
// Enter.
//
//   Bulletins b(colours, "My BBS", FormatBulletinDate(Now()));
//   b.AddList(ListKindFor('D'), ranking);
//   b.AddStatistics(figures, true);
//   std::string asc = b.Asc(), ans = b.Ans();   // complete files
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"
#include "stats/colours.h"
#include "stats/ranking.h"

namespace vntx::rankmill {

struct ListKind {
  std::string_view title;       // after "Best "; empty for the area list
  std::string_view heading;     // 11 columns
  std::string_view totalLabel;  // 20 columns
};

// D U S R M C T B.
ListKind ListKindFor(char letter);

// " 5-Mar-92 at 09:07".
std::string FormatBulletinDate(const DateTime& t);

// The credit line on top of every page.
std::string CreditLine();

class Bulletins {
 public:
  Bulletins(const Colours& colours, std::string bbsName, std::string date);

  void AddList(const ListKind& kind, const Ranking& ranking);
  void AddStatistics(const SystemFigures& f, bool showAge);

  std::string Asc() const { return asc_ + '\x04'; }
  std::string Ans() const { return ans_ + '\x04'; }

 private:
  std::string C(int use) const { return AnsiColour(colours_[use]); }
  void PageStart();
  void Title(const std::string& words);
  void Head(const ListKind& kind, std::int64_t total);
  void Row(int i, const RankEntry& e, std::int64_t total);
  void Foot(const ListKind& kind, int n, std::int64_t total);
  void Close();
  void EnterLineAns();

  enum Files { kBoth, kAscOnly, kAnsOnly };
  struct Figure;
  void SectionTitle(std::string_view words, Files to);
  void Figures(const Figure* rows, std::size_t count, Files to);

  Colours colours_;
  std::string bbs_;
  std::string date_;
  std::string asc_;
  std::string ans_;
};

}  // namespace vntx::rankmill
