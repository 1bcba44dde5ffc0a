// Menus, languages and display files of the sample system.
#include "tools/mksample/menusample.h"

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fileio.h"
#include "records/menus.h"

namespace vntx::mksample {
namespace {

namespace fs = std::filesystem;

// One menu line as the tables below spell it. The rows fill the members by position, so the order
// here must stay as it is, and members left out at the end keep their defaults. A row that needs
// flagsA must therefore write its security too, as the command 13 row does with 0, 0x01.
struct L {
  int command;
  char key;            // 1: automatic
  const char* text;
  const char* data;
  std::int16_t security = 0;
  std::uint8_t flagsA = 0;
  std::uint8_t fore = 7;
};

// Builds the whole table in memory and writes it in one go. The prompt colours are the same for
// each menu, and both counts follow the number of rows, so an empty list gives a menu without
// lines.
void WriteMenu(const std::string& path, const char* prompt, const std::vector<L>& lines) {
  MenuTable t;
  t.header.SetPrompt(prompt);
  t.header.SetPromptFore(14);
  t.header.SetPromptBack(1);
  t.header.SetHighlightFore(15);
  t.header.SetHighlightBack(4);
  t.lineCount = t.textCount = static_cast<int>(lines.size());
  for (int n = 1; n <= t.lineCount; ++n) {
    const L& s = lines[static_cast<std::size_t>(n - 1)];
    MenuLine& l = t.Line(n);
    l.SetCommand(static_cast<std::uint8_t>(s.command));
    l.SetKey(static_cast<std::uint8_t>(s.key));
    l.SetText(s.text);
    l.SetData(s.data);
    l.SetSecurity(s.security);
    // A table row can ask for flags of the first set only; the other three sets stay 0.
    l.SetFlags(FlagSets{{s.flagsA, 0, 0, 0}});
    l.SetTextFore(s.fore);
  }
  auto bytes = SerializeMenu(t);
  WriteWholeFile(path, bytes.data(), bytes.size());
}

void WriteText(const std::string& path, const std::string& text) {
  WriteWholeFile(path, text.data(), text.size());
}

void WriteLanguage(const std::string& path, const char* name, const std::string& text,
                   const std::string& menus) {
  // The record has its full fixed size, with zeros after the part the header start covers. The
  // test asserts exactly kLanguageRecordSize bytes.
  std::vector<std::uint8_t> rec(kLanguageRecordSize, 0);
  LanguageHeaderStart h;
  h.SetLanguageName(name);
  h.SetLangTextPath(text);
  h.SetLangMenuPath(menus);
  // h.raw must not be longer than the record, or this copy would run past its end.
  std::copy(h.raw.begin(), h.raw.end(), rec.begin());
  WriteWholeFile(path, rec.data(), rec.size());
}

// Our own welcome screen: a framed title in colours, drawn with cursor
// moves as real art is.
std::string WelcomeArt(const char* title, const char* line) {
  std::string a = "\x1b[2J\x1b[1;44;37m";
  a += "\xC9" + std::string(40, '\xCD') + "\xBB\r\n";
  // One blank, the title and the padding fill the 40 columns between the frame's sides: a title of
  // 25 characters gets 14 blanks. The title may have 39 bytes at most, since the unsigned
  // subtraction would wrap beyond that.
  a += "\xBA\x1b[33m " + std::string(title) + std::string(39 - std::string(title).size(), ' ') +
       "\x1b[37m\xBA\r\n";
  a += "\xC8" + std::string(40, '\xCD') + "\xBC\x1b[0m\r\n";
  a += "\x1b[5C\x1b[32m" + std::string(line) + "\x1b[0m\r\n";
  // 0x1A is the DOS end-of-file mark, so a viewer that honours it stops before the trailing text.
  a += "\x1a" "SAUCE00 sample";
  return a;
}

// The test needs three things from the menu set that stand here: an automatic line with command
// 40, lines limited by security or flags, and a text with code 0x0B. The literals are split after
// \x0b and \x06 because A and B are hex digits and would otherwise join the escape.
std::vector<L> TopMenu() {
  return {
      {40, 1, "", "WELCOME"},
      {0, '?', "^M^essages             ^F^iles", ""},
      {1, 'M', ";", "MSGMENU"},
      {2, 'F', ";", "FILEMENU /NS"},
      {2, 'I', "^I^nformation          ^U^ser settings", "SYSMENU"},
      {2, 'U', ";", "USERMENU"},
      {5, 'B', "^B^ulletin             ^W^ait bulletin", "BULLETIN"},
      {45, 'W', ";", "BULLETIN"},
      {11, 'P', "^P^age the sysop        ^C^hange language", "Why do you page?"},
      {77, 'C', ";", ""},
      {0, '?', "On @ at ` with ~ minutes left: \x0b" "A \x06" "B", ""},
      {7, 'S', "^S^ysop shell (level 100)", "COMMAND.COM", 100},
      {13, 'L', "^L^ist users (flag A1)", "/S", 0, 0x01},
      {9, 'G', "^G^oodbye", ""},
  };
}

std::vector<L> MessageMenu() {
  return {
      {23, 'R', "^R^ead messages", "/M"},
      {27, 'W', "^W^rite a message", "1 /L"},
      {24, 'S', "^S^can messages", "/M"},
      {22, 'P', "^P^ersonal mail", "/A"},
      {68, 'A', "^A^rea change", "/N"},
      {3, 'Q', "^Q^uit to the previous menu", ""},
      {4, 'T', "^T^op menu", "TOP"},
  };
}

std::vector<L> FileMenu() {
  return {
      {31, 'L', "^L^ist files", "/F"},
      {32, 'D', "^D^ownload", "/F"},
      {33, 'U', "^U^pload", "/F"},
      {35, 'K', "^K^eyword search", ""},
      {60, 'E', "^E^xtract to the temp directory", "/F"},
      {69, 'P', "^P^ick a file area", "/P"},
      {3, 'Q', "^Q^uit", ""},
  };
}

// Commands 6, 8, 12, 15, 39, 58, 63, 72, 75, 100 and 120 stand in no other table, and the test
// asks for each of them.
std::vector<L> SystemMenu() {
  return {
      {8, 'V', "^V^ersion", ""},
      {58, 'T', "^T^oday's callers", "/T"},
      {75, 'N', "^N^odes: status of other lines", "/S"},
      {100, 'D', "^D^elete conference", "/D"},
      {72, 'B', "Time ^b^ank balance", ""},
      {63, 'Y', "BBS list (long displa^y^)", ""},
      {12, 'R', "^R^un the questionnaire", "NEWUSER"},
      {15, 'X', "E^x^it to dos with errorlevel 10", "10 SYSMENU", 200},
      {6, 'A', "Selection menu", "SELECT"},
      {39, 'H', "Full path display", "/F"},
      {120, 'O', "An unknown command (other type)", "raw"},
      {3, 'Q', "^Q^uit", ""},
  };
}

std::vector<L> UserMenu() {
  return {
      {16, 'C', "^C^ity and state", ""},
      {17, 'W', "Pass^w^ord", ""},
      {59, 'O', "C^o^lours", ""},
      {21, 'G', "^G^raphics mode", ""},
      {3, 'Q', "^Q^uit", ""},
  };
}

}  // namespace

void WriteMenuSample(const std::string& dir, const std::function<std::string(const std::string&)>& dirText) {
  // The directories come first because the files below are written straight into them. Those that
  // exist already are left alone.
  for (const char* sub : {"MENUS", "TEXT", "MENUS/GERMAN", "TEXT/GERMAN"})
    fs::create_directories(dir + "/" + sub);
  // One entry has no extension and the other has .LNG, so that a reader must cope with both forms.
  // The comment line and the empty line must be skipped as well.
  WriteText(dir + "/LANGUAGE.CTL", "; Languages the callers may choose\r\n\r\nENGLISH\r\nGERMAN.LNG\r\n");
  WriteLanguage(dir + "/ENGLISH.LNG", "English", dirText("TEXT"), dirText("MENUS"));
  WriteLanguage(dir + "/GERMAN.LNG", "Deutsch", dirText("TEXT/GERMAN"), dirText("MENUS/GERMAN"));
  MenuEditorSetup setup = MenuEditorSetup::Defaults();
  setup.SetAsciiEditor("vi");
  setup.SetAnsiEditor("vi");
  WriteWholeFile(dir + "/VMCONFIG.BBS", setup.raw.data(), setup.raw.size());

  const std::string m = dir + "/MENUS/", g = dir + "/MENUS/GERMAN/";
  // The file names without .MNU are repeated as data in the tables, such as MSGMENU in TopMenu, so
  // a renamed menu must be changed in both places.
  WriteMenu(m + "TOP.MNU", "^Main^ menu, your choice: ", TopMenu());
  WriteMenu(m + "MSGMENU.MNU", "Messages: ", MessageMenu());
  WriteMenu(m + "FILEMENU.MNU", "Files: ", FileMenu());
  WriteMenu(m + "SYSMENU.MNU", "System: ", SystemMenu());
  WriteMenu(m + "USERMENU.MNU", "Settings: ", UserMenu());
  WriteMenu(g + "TOP.MNU", "Hauptmen\x81: ",
            {{40, 1, "", "WELCOME"}, {1, 'N', "^N^achrichten", "MSGMENU"}, {9, 'A', "^A^bmelden", ""}});
  // The literal is split after \x81, the CP437 ü, because the c that follows is a hex digit and
  // would become part of the escape.
  WriteMenu(g + "MSGMENU.MNU", "Nachrichten: ", {{23, 'L', "^L^esen", "/M"}, {3, 'Z', "^Z^ur\x81" "ck", ""}});

  WriteText(dir + "/TEXT/WELCOME.ANS", WelcomeArt("Welcome to the sample BBS", "Have a good time."));
  WriteText(dir + "/TEXT/GERMAN/WELCOME.ANS", WelcomeArt("Willkommen", "Viel Spa\xE1!"));
  WriteText(dir + "/TEXT/BULLETIN.ASC",
            "Bulletin of the sample system\r\n\r\nThe file areas were sorted today.\r\n\x1a");
}

}  // namespace vntx::mksample
