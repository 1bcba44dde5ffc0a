/*
 * Gathers the editor's settings from three independent sources. LoadEditorSettings starts from the
 * built-in defaults and overwrites only what a readable file supplies, so a missing one leaves its
 * own group of values alone. The text configuration goes through a small line parser that picks
 * out a single key.
 */
#include "settings.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "platform/cp437.h"
#include "platform/dospath.h"
#include "platform/fileio.h"
#include "records/config.h"

namespace vntx::useredit {
namespace {

std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::string ParseNewUserPassword(const std::string& text) {
  std::istringstream in(text);
  std::string line, value;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    auto eq = t.find('=');
    if (eq == std::string::npos) continue;
    // Only the first equals sign splits the line, so "NewUserPassword = a=b" yields "a=b". If the
    // key occurs again, the last entry wins, even when it is empty.
    if (Lower(Trim(t.substr(0, eq))) == "newuserpassword") value = Trim(t.substr(eq + 1));
  }
  // The file is written in the sysop's (UTF-8) editor; records hold CP437.
  value = Utf8ToCp437(value);
  // Cutting after the conversion counts CP437 characters; cutting the UTF-8 text could split a
  // multi-byte character.
  if (value.size() > 15) value.resize(15);
  return value;
}

EditorSettings LoadEditorSettings(const std::string& dir) {
  EditorSettings s;
  MainConfig main;
  // Unless the load reports kOk, none of the three values is touched.
  if (LoadSingleRecord(JoinPath(dir, MatchNameInDir(dir, kConfigFile)), main) == LoadResult::kOk) {
    s.newUserSecurity = main.NewUserSecurity();
    s.newUserCredit = main.NewUserCredit();
    s.newUserFlags = main.NewUserFlags();
  }
  ExtConfig ext;
  if (LoadSingleRecord(JoinPath(dir, MatchNameInDir(dir, kExtConfigFile)), ext) == LoadResult::kOk) {
    for (int i = 0; i < 10; ++i) s.defaultColours[static_cast<std::size_t>(i)] = ext.UserColour(i);
    s.editorPassword = ext.EditorPassword();
  }
  std::string cfg = JoinPath(dir, MatchNameInDir(dir, kEditorConfigFile));
  if (FileExists(cfg)) {
    auto bytes = ReadWholeFile(cfg);
    s.newUserPassword = ParseNewUserPassword(std::string(bytes.begin(), bytes.end()));
  }
  return s;
}

}  // namespace vntx::useredit
