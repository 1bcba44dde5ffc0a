// Lists to choose from: ListBox (the user editor's single-column list),
// PickList (the menu editor's multi-column pick window with first-letter
// search) and PickFile (a file picker over host directories, names shown
// the DOS way).
//
//   std::int16_t colours[4] = {0x1F, 0x1F, 0x70, 0x0F};  // title, frame, normal, highlight
//   int n = ListBox(8, 7, 72, 18, count, " Select user ", colours,
//                   [&](int i) { return LineOf(i); });        // 1..count, 0 = Esc
//
//   int i = PickList(10, 5, 70, 20, 4, count, " Languages ", textOf);
//   if (PickCancelled) ...
//
//   std::string path;
//   int st = PickFile("C:\\BBS\\MENUS\\*.MNU", dosattr::kDirectory, 5, 3, 22, 5, path);
//   // 0 chosen (path empty after Esc), 1 path not found, 2 nothing matches,
//   // 3 a single file that does not exist (path holds it), 4 no memory,
//   // 5 not one column fits; other DOS errors passed on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vntx {

using ItemText = std::function<std::string(int item)>;

int ListBox(int left, int top, int right, int bottom, int count, std::string_view title,
            const std::int16_t colours[4], const ItemText& text);

// Attributes of PickList items; the item text procedure may change the
// normal one for each item just before it is drawn.
inline std::uint8_t PickNormalAttr = 0x70;
inline std::uint8_t PickHighlightAttr = 0x0E;
inline bool PickCancelled = false;

// Returns the chosen item, or 0 with PickCancelled set after Esc.
int PickList(int left, int top, int right, int bottom, int columns, int count,
             std::string_view header, const ItemText& text);

struct PickFileSettings {
  bool directoriesFirst = true;
  bool directoriesUpper = true;
  bool filesUpper = false;
  bool completePath = true;
  bool showExtensions = false;
  std::uint8_t frameAttr = 0x70;
  std::uint8_t fileAttr = 0x70;
  std::uint8_t dirAttr = 0x71;
  std::uint8_t highlightAttr = 0x0E;
};
inline PickFileSettings PickFileOptions;

namespace dosattr {
inline constexpr std::uint8_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04,
                              kVolume = 0x08, kDirectory = 0x10, kArchive = 0x20;
}

int PickFile(std::string_view mask, std::uint8_t attributes, int left, int top, int bottom,
             int columns, std::string& path);

// The unit's FileExists: a DOS or host path names a file or a directory.
bool DosFileExists(std::string_view path);

// DOS wildcard match of a name against a mask ("*.MNU", "A?C.*"),
// without regard to letter case; "*.*" also matches names without a dot.
bool MatchDosWildcard(std::string_view mask, std::string_view name);

}  // namespace vntx
