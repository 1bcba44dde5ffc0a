/*
 * Draws one fixed sequence twice, once with rows in place and once as plain lines, and compares
 * the results. The first run reads the screen model, the second the text collected by the line
 * sink.
 */
#include <gtest/gtest.h>

#include "utils/screen.h"

namespace vntx::util {
namespace {

void Draw(UtilScreen& s) {
  s.Clear();
  s.Line("Banner");
  s.AtRow(8, "Making and prosessing directory: C:\\A");
  s.AtRow(9, "Prosessing file: \"X\"");
  s.Text("Adding file.");
  s.EndLine();
  s.AtRow(9, "Prosessing file: \"Y\"");
  s.Text("Added.");
  s.EndLine();
  s.ColourLine(14, "Files.BBS not found");
}

TEST(UtilScreen, RowsStayInPlaceOnTheScreen) {
  Screen model;
  UtilScreen s(model, true);
  Draw(s);
  EXPECT_EQ(model.RowText(1).substr(0, 6), "Banner");
  EXPECT_EQ(model.RowText(8).substr(0, 37), "Making and prosessing directory: C:\\A");
  // The text for X was 32 characters long, the one for Y is 26 (20 and 6), so 54 blanks prove that
  // the rest of the row was cleared.
  EXPECT_EQ(model.RowText(9), "Prosessing file: \"Y\"Added." + std::string(80 - 26, ' '));
  EXPECT_EQ(model.RowText(10).substr(0, 19), "Files.BBS not found");
  EXPECT_EQ(model.Get(1, 10).attr, 14);
}

TEST(UtilScreen, PlainLinesWithoutATerminal) {
  Screen model;
  std::string out;
  model.SetLineSink([&](std::string_view t) { out += t; });
  UtilScreen s(model, false);
  Draw(s);
  EXPECT_EQ(out,
            "Banner\r\nMaking and prosessing directory: C:\\A\r\nProsessing file: \"X\"Adding file.\r\n"
            "Prosessing file: \"Y\"Added.\r\nFiles.BBS not found\r\n");
}

}  // namespace
}  // namespace vntx::util
