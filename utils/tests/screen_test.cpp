#include <gtest/gtest.h>

#include <sstream>

#include "utils/screen.h"

namespace vntx::util {
namespace {

TEST(UtilScreen, RowsOnATerminalPlainLinesElsewhere) {
  std::ostringstream tty, pipe;
  UtilScreen t(tty, true), p(pipe, false);
  for (UtilScreen* s : {&t, &p}) {
    s->Clear();
    s->Line("Banner");
    s->AtRow(8, "Making and prosessing directory: C:\\A");
    s->AtRow(9, "Prosessing file: \"X\"");
    s->Text("Adding file.");
    s->EndLine();
    s->ColourLine(14, "Files.BBS not found");
  }
  EXPECT_EQ(tty.str(),
            "\x1b[2J\x1b[HBanner\n\x1b[8;1HMaking and prosessing directory: C:\\A\x1b[K"
            "\x1b[9;1HProsessing file: \"X\"\x1b[KAdding file.\n\x1b[1;33mFiles.BBS not found\x1b[0m\n");
  EXPECT_EQ(pipe.str(),
            "Banner\nMaking and prosessing directory: C:\\A\nProsessing file: \"X\"Adding file.\n"
            "Files.BBS not found\n");
}

TEST(UtilScreen, Cp437TextInTheOutputCharset) {
  std::ostringstream utf8, ascii;
  UtilScreen(utf8, false, Charset::kUtf8).Line("Caf\x82 \xFE");
  UtilScreen(ascii, false, Charset::kAscii).Line("Caf\x82");
  EXPECT_EQ(utf8.str(), "Caf\xC3\xA9 \xE2\x96\xA0\n");
  EXPECT_EQ(ascii.str(), "Cafe\n");
}

}  // namespace
}  // namespace vntx::util
