/*
 * Turns the system directory into the paths and settings the node manager runs with. FindPaths
 * comes first: it reads the node directory from VCONFIG.BBS and throws StartFailure if that fails,
 * and CommandFilePath then builds on its result. The text settings pass from LoadRemoteSettings to
 * ParseRemoteSettings, which hands the value of a Node line to ParseNodeAddress and collects
 * complaints instead of failing. The editor command is kept apart from them in a fixed 128-byte
 * binary record. The functions share no state, so apart from needing FindPaths' result they can be
 * called in any order.
 */
#include "settings.h"

#include <cctype>
#include <charconv>

#include "platform/dospath.h"
#include "platform/fileio.h"
#include "records/bytes.h"
#include "records/config.h"

namespace vntx::nodemgr {
namespace {

// VNETMGR.CFG: 128-byte records, record 0 holds the editor command.
struct EditorSettingRecord : RecordBytes<128> {
  // One length byte and up to 127 characters fill the 128 bytes exactly.
  VNTX_FIELD_STR(EditorCommand, 0, 127)
};

// The result is a view into the caller's text and must not outlive it. Line ends are stripped at
// the back, which is how a CR LF line loses its CR after the split at LF.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The whole string must be the number: "12x" stops early and fails, yet leaves 12 in *out, so *out
// counts only after true. A minus sign is accepted, so callers check the range themselves.
bool ParseInt(std::string_view s, int* out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), *out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty();
}

std::string StripTrailingSeparator(std::string s) {
  while (s.size() > 1 && (s.back() == '\\' || s.back() == '/')) s.pop_back();
  return s;
}

}  // namespace

NodeManagerPaths FindPaths(const std::string& systemDir) {
  ExtConfig ext;
  switch (LoadSingleRecord(JoinPath(systemDir, kExtConfigFile), ext)) {
    case LoadResult::kMissing: throw StartFailure("Can't find VCONFIG.BBS");
    case LoadResult::kUnreadable: throw StartFailure("Can't read VCONFIG.BBS");
    case LoadResult::kOk: break;
  }
  NodeManagerPaths p;
  p.systemDir = systemDir;
  // The shown form comes from the path as stored, before it is mapped to the host, so the sysop
  // sees the spelling used in VCONFIG.BBS.
  p.nodeDirShown = StripTrailingSeparator(ext.NodePath());
  p.nodeDir = NormaliseDir(MapDosPath(ext.NodePath()));
  return p;
}

std::string CommandFilePath(const NodeManagerPaths& p, int node) {
  return MapDosPath(JoinPath(p.nodeDir, "TOLINE" + std::to_string(node)));
}

// "[::1]:1139" gives host "::1" and port 1139. While portText stays empty, the default port 139
// stands.
std::optional<NodeAddress> ParseNodeAddress(std::string_view text) {
  text = Trim(text);
  NodeAddress a;
  std::string_view portText;
  if (!text.empty() && text.front() == '[') {
    auto close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    a.host = std::string(text.substr(1, close - 1));
    std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      portText = rest.substr(1);
      // Refused here because an empty portText means "no port given" further down, and "[::1]:"
      // would pass as port 139.
      if (portText.empty()) return std::nullopt;
    }
  } else {
    auto colon = text.find(':');
    if (colon != std::string_view::npos) {
      if (text.find(':', colon + 1) != std::string_view::npos) return std::nullopt;  // bare v6
      portText = text.substr(colon + 1);
      if (portText.empty()) return std::nullopt;
      text = text.substr(0, colon);
    }
    a.host = std::string(text);
  }
  // Catches empty text, "[]" and ":139" alike.
  if (a.host.empty()) return std::nullopt;
  for (char c : a.host)
    if (std::isspace(static_cast<unsigned char>(c))) return std::nullopt;
  if (!portText.empty() && (!ParseInt(portText, &a.port) || a.port < 1 || a.port > 65535))
    return std::nullopt;
  return a;
}

RemoteSettings ParseRemoteSettings(std::string_view text) {
  RemoteSettings s;
  int lineNo = 0;
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    // Counted before blank and comment lines are skipped, so the numbers in problems match the
    // lines of the file.
    ++lineNo;
    std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';') continue;
    auto problem = [&](const std::string& why) {
      s.problems.push_back("line " + std::to_string(lineNo) + ": " + why);
    };
    // The first "=" splits the line, so a value may itself contain "=".
    auto eq = t.find('=');
    if (eq == std::string_view::npos) {
      problem("no \"=\"");
      continue;
    }
    std::string_view name = Trim(t.substr(0, eq));
    // The confirmation line is taken as it stands: it may hold any character.
    std::string_view value = Trim(t.substr(eq + 1));
    // Must come before the cut at ";" below, or a confirmation line holding a semicolon would be
    // shortened.
    if (EqualsNoCase(name, "DownConfirm")) {
      s.downConfirm = std::string(value);
      continue;
    }
    if (name.size() > 5 && EqualsNoCase(name.substr(0, 5), "Node ")) {
      int n = 0;
      if (!ParseInt(Trim(name.substr(5)), &n) || n < 1 || n > kMaxNodes) {
        problem("node number must be 1 to 100");
        continue;
      }
      auto semi = value.find(';');
      if (semi != std::string_view::npos) value = Trim(value.substr(0, semi));
      auto addr = ParseNodeAddress(value);
      if (!addr) {
        problem("not a host or host:port");
        continue;
      }
      // A second line for the same node replaces the first.
      s.nodes[n] = *addr;
      continue;
    }
    problem("unknown setting \"" + std::string(name) + "\"");
  }
  return s;
}

RemoteSettings LoadRemoteSettings(const std::string& systemDir) {
  std::string path = MapDosPath(JoinPath(systemDir, kRemoteSettingFile));
  if (!FileExists(path)) return {};
  auto bytes = ReadWholeFile(path);
  // The parser copies what it keeps into strings, so the view may end with `bytes`.
  return ParseRemoteSettings(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<std::string> LoadEditorCommand(const std::string& systemDir) {
  auto f = File::TryOpen(MapDosPath(JoinPath(systemDir, kEditorSettingFile)), OpenMode::kRead);
  if (!f) return std::nullopt;
  EditorSettingRecord r;
  // A record shorter than 128 bytes counts as no setting at all.
  if (f->ReadSomeAt(0, r.raw.data(), r.raw.size()) < r.raw.size()) return std::nullopt;
  return r.EditorCommand();
}

void SaveEditorCommand(const std::string& systemDir, std::string_view command) {
  EditorSettingRecord r;
  r.SetEditorCommand(command);
  File f = File::Create(MapDosPath(JoinPath(systemDir, kEditorSettingFile)));
  // The full record is written even for a short command, because LoadEditorCommand rejects
  // anything shorter.
  f.WriteAt(0, r.raw.data(), r.raw.size());
}

std::optional<std::string> FindDefaultEditor(std::string_view pathVariable) {
  while (true) {
    auto sep = pathVariable.find(':');
    std::string_view dir = pathVariable.substr(0, sep);
    // Empty elements are skipped: "/a::/b" looks in /a and then /b.
    if (!dir.empty()) {
      std::string d(dir);
      std::string name = MatchNameInDir(d, "Q.EXE");
      std::string full = JoinPath(d, name);
      if (FileExists(full)) return full;
    }
    if (sep == std::string_view::npos) break;
    pathVariable.remove_prefix(sep + 1);
  }
  return std::nullopt;
}

}  // namespace vntx::nodemgr
