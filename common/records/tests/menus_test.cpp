// Menu, language and menu-editor setup layouts against hand-made bytes,
// and the menu load/save rules.
#include "records/menus.h"

#include <gtest/gtest.h>

#include <string>

namespace vntx {
namespace {

// Starts from a zero-filled record and overwrites each part in place. A part must end within the
// record, or replace() would make the string longer. Parts that contain zero bytes need the
// std::string(text, length) form, because a plain literal would stop at the first zero.
std::string Rec(std::initializer_list<std::pair<std::size_t, std::string>> parts,
                std::size_t size = kMenuRecordSize) {
  std::string r(size, '\0');
  for (auto& [o, bytes] : parts) r.replace(o, bytes.size(), bytes);
  return r;
}

// A string field as stored: the length byte, then the text.
std::string Str(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }

TEST(MenuLayout, LineFields) {
  std::string b = Rec({{0, "\x1D"}, {1, std::string("\xF4\x01", 2)}, {3, std::string("\x81\x00\x00\x80", 4)},
                       {7, Str("Read ^mail^")}, {83, "R"}, {84, Str("1 /M")}, {165, "\x0E"},
                       {166, "\x01"}});
  MenuLine l;
  std::copy(b.begin(), b.end(), l.raw.begin());
  EXPECT_EQ(l.Command(), 29);
  EXPECT_EQ(l.Security(), 500);
  EXPECT_EQ(l.Flags().sets[0], 0x81);
  EXPECT_EQ(l.Flags().sets[3], 0x80);
  EXPECT_EQ(l.Text(), "Read ^mail^");
  EXPECT_EQ(l.Key(), 'R');
  EXPECT_EQ(l.Data(), "1 /M");
  // The two colour bytes are joined with the background in the upper half: 1 * 16 + 14 is 0x1E.
  EXPECT_EQ(l.TextAttr(), 0x1E);
}

TEST(MenuLayout, HeaderFieldsAndUnusedBytesKept) {
  std::string b = Rec({{0, "\x0C"}, {1, std::string("\x04\x01", 2)}, {3, "ABCD"},
                       {7, Str("Command> ")}, {83, std::string(82, 'z')}, {165, "\x0F"},
                       {166, "\x01"}});
  MenuTable t;
  ParseMenuFile(b, t);
  EXPECT_EQ(t.header.HighlightFore(), 12);
  EXPECT_EQ(t.header.HighlightBack(), 0x0104);  // a word, both bytes
  EXPECT_EQ(t.header.Prompt(), "Command> ");
  EXPECT_EQ(t.header.PromptAttr(), 0x1F);
  t.header.SetPrompt("Go> ");
  auto out = SerializeMenu(t);
  std::string expect = b;
  // The new prompt takes five bytes, its length and four characters. What follows in the field,
  // "and> " from the old prompt, stays in the file, and so do the 'z' bytes from 83 on.
  expect.replace(7, 5, Str("Go> "));
  EXPECT_EQ(std::string(out.begin(), out.end()), expect);
}

TEST(MenuLayout, SetupAndLanguageHeader) {
  std::string s = Rec({{0, Str("joe")}, {80, Str("ansiedit -x")}, {160, Str("Choice: ")},
                       {236, "\x01"}},
                      237);
  MenuEditorSetup m;
  std::copy(s.begin(), s.end(), m.raw.begin());
  EXPECT_EQ(m.AsciiEditor(), "joe");
  EXPECT_EQ(m.AnsiEditor(), "ansiedit -x");
  EXPECT_EQ(m.DefaultPrompt(), "Choice: ");
  EXPECT_TRUE(m.UseAzKeys());
  EXPECT_EQ(MenuEditorSetup::Defaults().DefaultPrompt(), "Command> ");
  EXPECT_FALSE(MenuEditorSetup::Defaults().UseAzKeys());

  // 79 characters and the length byte fill the field from 338 to 417, the end of this 418-byte
  // block.
  std::string longPath(79, 'p');
  std::string l = Rec({{2, Str("English")}, {258, Str("C:\\BBS\\TEXT\\")}, {338, Str(longPath)}},
                      418);
  LanguageHeaderStart h;
  std::copy(l.begin(), l.end(), h.raw.begin());
  EXPECT_EQ(h.LanguageName(), "English");
  EXPECT_EQ(h.LangTextPath(), "C:\\BBS\\TEXT\\");
  EXPECT_EQ(h.LangMenuPath(), longPath);  // the whole field, not 60 characters
}

// The default command is not zero, so a line with empty text is still a line that does something.
std::string Line(const std::string& text, std::uint8_t command = 1) {
  return Rec({{0, std::string(1, static_cast<char>(command))}, {7, Str(text)}, {83, "K"}});
}

TEST(MenuFile, CountsOnLoad) {
  std::string head = Rec({{7, Str("P> ")}});
  struct Case {
    const char* what;
    std::string bytes;
    int lines, texts, dropped, trailing;
  } cases[] = {
      {"empty file", "", 0, 0, 0, 0},
      {"header only", head, 0, 0, 0, 0},
      {"one line without text", head + Line(""), 1, 1, 0, 0},
      {"last three lines ';'", head + Line("a") + Line("b") + Line(";") + Line(";") + Line(""),
       5, 2, 0, 0},
      {"short tail", head + Line("a") + std::string(100, 'x'), 1, 1, 0, 100},
  };
  // Every whole record after the header is a line, but the text count leaves out lines at the end
  // that are empty or ";": five lines ending in ";", ";" and "" give 2. It does not fall below 1
  // while there is a line, as the single empty line shows. A tail shorter than a record is
  // reported as trailing bytes and makes no line.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MenuTable t;
    auto info = ParseMenuFile(c.bytes, t);
    EXPECT_EQ(t.lineCount, c.lines);
    EXPECT_EQ(t.textCount, c.texts);
    EXPECT_EQ(info.droppedRecords, c.dropped);
    EXPECT_EQ(info.trailingBytes, c.trailing);
  }
}

TEST(MenuFile, RecordLimits) {
  // The header is one of the records, and at most 98 lines follow it. With 120 records, 1 + 98 are
  // kept and 21 dropped, so saving such a menu writes a shorter file of 99 records.
  struct Case {
    int records, lines, dropped, saved;
  } cases[] = {{1, 0, 0, 1}, {2, 1, 0, 2}, {99, 98, 0, 99}, {100, 98, 1, 99}, {120, 98, 21, 99}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.records);
    std::string b = Rec({});
    for (int i = 1; i < c.records; ++i) b += Line("line " + std::to_string(i));
    MenuTable t;
    auto info = ParseMenuFile(b, t);
    EXPECT_EQ(t.lineCount, c.lines);
    EXPECT_EQ(info.droppedRecords, c.dropped);
    EXPECT_EQ(SerializeMenu(t).size(), c.saved * kMenuRecordSize);
  }
}

TEST(MenuFile, SaveEvensTheCounts) {
  // Five lines, eight text lines: lines 6..8 become text-only lines.
  MenuTable t;
  t.lineCount = 5;
  t.textCount = 8;
  for (int n = 1; n <= 8; ++n) {
    t.Line(n).SetText("t" + std::to_string(n));
    t.Line(n).SetCommand(7);
    t.Line(n).SetSecurity(9);
    t.Line(n).SetFlags(FlagSets{{1, 2, 3, 4}});
  }
  // Saving changes the table as well as producing the bytes: the smaller count is raised to the
  // larger. Here lineCount goes from 5 to 8, and the file has the header and 8 lines.
  auto out = SerializeMenu(t);
  EXPECT_EQ(out.size(), 9 * kMenuRecordSize);
  EXPECT_EQ(t.lineCount, 8);
  EXPECT_EQ(t.Line(5).Command(), 7);
  for (int n = 6; n <= 8; ++n) {
    EXPECT_EQ(t.Line(n).Command(), 0);
    EXPECT_EQ(t.Line(n).Security(), 0);
    EXPECT_EQ(t.Line(n).Flags(), FlagSets{});
    // A text-only line gets '?' as its key, not zero.
    EXPECT_EQ(t.Line(n).Key(), '?');
    EXPECT_EQ(t.Line(n).Text(), "t" + std::to_string(n));
  }
  // The other way round: lines after the last text get ";".
  t.textCount = 6;
  SerializeMenu(t);
  EXPECT_EQ(t.Line(7).Text(), ";");
  EXPECT_EQ(t.Line(8).Text(), ";");
  EXPECT_EQ(t.textCount, 8);
}

TEST(MenuFile, BytesAfterStringsSurviveLoadAndSave) {
  std::string l = Line("abc");
  // Offset 7 holds the length and "abc" takes 8 to 10, so this is the first byte behind the text.
  // Saving must carry the raw record through and not rebuild its strings.
  l[7 + 1 + 3] = 'Q';   // garbage after the text's length
  l[84 + 1] = 'Z';      // garbage in an empty Data
  std::string b = Rec({{3, "\xDE\xAD"}}) + l;
  MenuTable t;
  ParseMenuFile(b, t);
  auto out = SerializeMenu(t);
  EXPECT_EQ(std::string(out.begin(), out.end()), b);
}

TEST(MenuLineFields, CommandFieldsMoveWithoutTheText) {
  MenuLine a, b;
  a.SetCommand(23);
  a.SetSecurity(-5);
  a.SetFlags(FlagSets{{1, 0, 0, 8}});
  a.SetKey('R');
  a.SetData("1 /M");
  a.SetText("mine");
  a.SetTextFore(3);
  b.SetText("theirs");
  b.SetTextFore(9);
  // Command, level, flags, key and data move together, while the text and its colour stay with the
  // line they belong to.
  b.CopyCommandFields(a);
  EXPECT_EQ(b.Command(), 23);
  EXPECT_EQ(b.Security(), -5);
  EXPECT_EQ(b.Flags(), a.Flags());
  EXPECT_EQ(b.Key(), 'R');
  EXPECT_EQ(b.Data(), "1 /M");
  EXPECT_EQ(b.Text(), "theirs");
  EXPECT_EQ(b.TextFore(), 9);
  b.ClearCommandFields();
  EXPECT_EQ(b.Command(), 0);
  // Clearing sets the key to zero, unlike the '?' that saving gives a text-only line.
  EXPECT_EQ(b.Key(), 0);
  EXPECT_EQ(b.Data(), "");
  EXPECT_EQ(b.Text(), "theirs");
}

TEST(LanguageList, Lines) {
  // A name gets ".LNG" only if it has no dot after its last backslash. The Ctrl-Z case splits its
  // literal because B is a hex digit and would otherwise become part of the \x escape.
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> names;
  } cases[] = {
      {"comment, empty line, name", "; list\r\n\r\nENGLISH\r\n", {"ENGLISH.LNG"}},
      {"extension kept, blanks trimmed", "  german.lng \r\n\tDUTCH\r\n", {"german.lng", "DUTCH.LNG"}},
      {"dot in a directory only", "LANG.D\\FRENCH\n", {"LANG.D\\FRENCH.LNG"}},
      {"Ctrl-Z ends", "A\r\n\x1A" "B\r\n", {"A.LNG"}},
      {"blank line of spaces", "   \r\nX", {"X.LNG"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ParseLanguageList(c.text), c.names);
  }
  std::string many;
  for (int i = 0; i < 40; ++i) many += "L" + std::to_string(i) + "\r\n";
  auto names = ParseLanguageList(many);
  // The list stops at 25 names, so L0 to L24 remain of the 40 and the rest are left out without an
  // error.
  ASSERT_EQ(names.size(), 25u);
  EXPECT_EQ(names.back(), "L24.LNG");
  std::string longLine(5000, 'n');
  // A long line is not cut: 5000 characters and the four of ".LNG".
  EXPECT_EQ(ParseLanguageList(longLine).at(0).size(), 5004u);
}

}  // namespace
}  // namespace vntx
