/*
 * Asks for a file name and completes it from a default path. AskFileName shows the current name
 * merged with the default, lets the sysop edit it, fills the gaps again through FillPath and can
 * pass the result to the file picker. An empty result means no file was chosen.
 */
#include "namedialog.h"

#include "console/fields.h"
#include "console/pickers.h"
#include "console/screenwriter.h"
#include "console/textutil.h"
#include "console/windows.h"

namespace vntx::menuedit {
namespace {

constexpr int kFieldCol = 6, kFieldRow = 4;
constexpr int kFieldMax = 79, kFieldWidth = 40;

}  // namespace

PathParts SplitPath(const std::string& path) {
  PathParts p;
  // A colon also ends the directory, so "C:MAIN.MNU" splits into "C:", "MAIN" and ".MNU".
  auto slash = path.find_last_of("\\/:");
  std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  p.dir = path.substr(0, nameAt);
  std::string rest = path.substr(nameAt);
  auto dot = rest.find_last_of('.');
  if (dot == std::string::npos) {
    p.name = rest;
  } else {
    p.name = rest.substr(0, dot);
    p.ext = rest.substr(dot);
  }
  return p;
}

std::string FillPath(const std::string& path, const std::string& def) {
  PathParts p = SplitPath(path), d = SplitPath(def);
  if (p.dir.empty()) p.dir = d.dir;
  if (p.name.empty()) p.name = d.name;
  if (p.ext.empty()) p.ext = d.ext;
  // A directory or extension without a name is no file, so the result is empty.
  return p.name.empty() ? std::string() : p.dir + p.name + p.ext;
}

std::string AskFileName(const std::string& title, const std::string& current,
                        const std::string& def, bool browse) {
  FieldStyleRec saved = FieldStyle;
  FieldStyle.EditAttr = 0x70;
  FieldStyle.DoneAttr = 0x70;
  FieldStyle.MarkerAttr = 0x0E;
  OpenWindow(4, 3, 47, 5, title, 0x70, 0x70);
  TheScreen().SetTextAttr(0x70);
  TheScreen().ClrScr();
  // Merged by hand because FillPath would return nothing for a default such as ".MNU", and the
  // field should still show it.
  PathParts p = SplitPath(current), d = SplitPath(def);
  std::string shown = (p.dir.empty() ? d.dir : p.dir) + (p.name.empty() ? d.name : p.name) +
                      (p.ext.empty() ? d.ext : p.ext);
  // The field's position inside the frame.
  std::string text = EditLine(kFieldCol - 4, kFieldRow - 3, kFieldMax, kFieldWidth, shown);
  std::string result = FieldExit == 1 ? std::string() : FillPath(text, def);
  if (browse && !result.empty()) {
    WriteAt(kFieldCol, kFieldRow, 0x70, PadRight(result.substr(0, 39), ' ', 39));
    std::string picked;
    PickFile(result, dosattr::kDirectory | dosattr::kArchive, 15, 7, 17, 5, picked);
    result = picked;
  }
  CloseWindow();
  FieldStyle = saved;
  HideCursor();
  return result;
}

}  // namespace vntx::menuedit
