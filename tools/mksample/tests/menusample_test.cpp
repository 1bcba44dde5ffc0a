// The menu editor's part of the sample system.
#include <gtest/gtest.h>

#include <set>

#include "records/menus.h"
#include "support/tempdir.h"
#include "tools/mksample/mksample.h"

namespace vntx::mksample {
namespace {

// Reads the files back through the parsers of records/menus.h. The expected menu path is a host
// path, so the temporary directory must be short enough not to trigger the fallback to a drive.
TEST(MenuSample, LanguagesMenusAndSetup) {
  testing::TempDir dir("mksample-menus");
  WriteSampleSystem(dir.path());
  EXPECT_EQ(ParseLanguageList(dir.Read("LANGUAGE.CTL")),
            (std::vector<std::string>{"ENGLISH.LNG", "GERMAN.LNG"}));
  std::string lng = dir.Read("GERMAN.LNG");
  ASSERT_EQ(lng.size(), kLanguageRecordSize);
  LanguageHeaderStart h;
  // Takes only the start of the record. The size assertion above makes sure that enough bytes are
  // there.
  std::copy_n(lng.begin(), h.raw.size(), h.raw.begin());
  EXPECT_EQ(h.LanguageName(), "Deutsch");
  EXPECT_EQ(h.LangMenuPath(), dir.path() + "/MENUS/GERMAN/");
  EXPECT_EQ(dir.Read("VMCONFIG.BBS").size(), 237u);

  // Every command group of the picker appears somewhere in the set.
  std::set<int> commands;
  bool automatic = false, limited = false, codes = false;
  for (const char* name : {"TOP", "MSGMENU", "FILEMENU", "SYSMENU", "USERMENU"}) {
    std::string b = dir.Read(std::string("MENUS/") + name + ".MNU");
    // An empty file would pass this check, and the later assertion on lineCount catches it.
    ASSERT_EQ(b.size() % kMenuRecordSize, 0u) << name;
    MenuTable t;
    ParseMenuFile(b, t);
    ASSERT_GT(t.lineCount, 0) << name;
    for (int n = 1; n <= t.lineCount; ++n) {
      const MenuLine& l = t.Line(n);
      commands.insert(l.Command());
      automatic |= l.Key() == kAutomaticKey && l.Command() == 40;
      // Either kind of limit is enough, a security level or a flag of the first set.
      limited |= l.Security() > 0 || l.Flags().sets[0] != 0;
      codes |= l.Text().find('\x0b') != std::string::npos;
    }
  }
  // The list is a selection: command 13, for one, is in the menus but not asked for.
  for (int c : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 15, 16, 23, 31, 39, 40, 45, 58, 63, 69, 72, 75, 77, 100, 120})
    EXPECT_TRUE(commands.count(c)) << c;
  EXPECT_TRUE(automatic);
  EXPECT_TRUE(limited);
  EXPECT_TRUE(codes);
  EXPECT_NE(dir.Read("TEXT/WELCOME.ANS").find('\x1a'), std::string::npos);
}

}  // namespace
}  // namespace vntx::mksample
