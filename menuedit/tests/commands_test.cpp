// The command vocabulary: picker keys of lines, hints, the picker's tree.
#include "commands.h"

#include <gtest/gtest.h>

namespace vntx::menuedit {
namespace {

// Case of the data does not matter, but the whole of it must match: 75 with "/s" gives 258, while
// "/S more" falls back to 75. The data counts only together with its command, so 23 with "/S"
// stays 23.
TEST(MenuCommands, PickerKeyOfALine) {
  struct Case {
    int command;
    const char* data;
    int key;
  } cases[] = {{75, "/s", 258},  {75, "/S more", 75}, {69, "/p", 259}, {58, "/T", 260},
               {100, "/D", 261}, {100, "", 100},      {23, "/S", 23},  {0, "", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    MenuLine l;
    l.SetCommand(static_cast<std::uint8_t>(c.command));
    l.SetData(c.data);
    EXPECT_EQ(PickerKeyOf(l), c.key);
  }
}

TEST(MenuCommands, Hints) {
  struct Case {
    int command;
    std::string hint;
  } cases[] = {{79, ""},
               {9, ""},
               {0, ""},
               {42, ""},
               {46, "Full path or /F"},
               {50, "Unknown"},
               {102, "Unknown"},
               {255, "Unknown"},
               {1, "Menu Name [Password] [/M /F] [/NS] /[/T??:??" "-??:??]"},
               {23, "Board # or /M [/F /R /I /N /S /M /O]"},
               {11, "Page Prompt"},
               {88, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(CommandHint(c.command), c.hint);
  }
  int known = 0;
  // An empty hint counts as known; just the word "Unknown" marks a code outside the vocabulary. Of
  // the 256 codes, 0 to 101 make 102, less the four from 49 to 52, which leaves 98. A new command
  // has to change this sum.
  for (int n = 0; n < 256; ++n) known += CommandHint(n) != "Unknown";
  EXPECT_EQ(known, 102 - 4);  // 0..101 without 49..52
}

TEST(MenuCommands, PickerTree) {
  const auto& root = CommandPickerTree();
  std::vector<std::string> names;
  for (const auto& i : root) names.push_back(i.text);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "Goto & Gosub", "Message base", "File base", "User options",
                       "System information", "Page SysOp", "Log out", "Multiline options",
                       "Display text", "Questionnaire & Dos", "BBS list options",
                       "Time bank options", "Text line", "Other type"}));
  // HotIndex counts from 0, so M is 0 and n is 7. The hot letter may stand inside a word.
  EXPECT_EQ(root[7].HotIndex(), 7);  // the "n" of "Multiline"
  const auto& files = root[2].sub;
  EXPECT_EQ(files[3].text, "File search");
  EXPECT_EQ(files[3].sub.size(), 3u);
  EXPECT_EQ(files[4].text, "Temp directory");
  EXPECT_EQ(files[4].sub[0].key, 60);
  EXPECT_EQ(root[12].key, kTextLineKey);
  // The way back from picker key to command: the text line's own key becomes command 0, and a
  // pseudo entry's key becomes the real command, 69 here, that PickerKeyOf starts from.
  EXPECT_EQ(CommandOfPickerKey(kTextLineKey), 0);
  EXPECT_EQ(CommandOfPickerKey(pickerkey::kPickFileArea), 69);
  EXPECT_EQ(root[3].sub[4].HotIndex(), 8);  // "Change pHonenumbers"
}

}  // namespace
}  // namespace vntx::menuedit
