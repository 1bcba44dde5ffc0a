/*
 * Lets the user pick from a scrolling one-column list, a grid of cells or a directory on the host.
 * ListBox and PickList number items from 1 and fetch their text through a callback as they draw.
 * PickFile turns a DOS mask into a host directory, lists it with ListDir and MatchDosWildcard,
 * sorts it and hands it to PickList, starting over with a new mask when a directory is chosen.
 * PickList and PickFile share globals for attributes and cancelling, and PickFile's callback
 * changes one of them between two cells.
 */
#include "pickers.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

#include "console/getkey.h"
#include "console/screenwriter.h"
#include "console/textutil.h"
#include "console/userfields.h"
#include "console/windows.h"
#include "platform/doserror.h"
#include "platform/dospath.h"
#include "platform/freememory.h"

namespace vntx {

// Returns the chosen item from 1, or 0 after Esc and for an empty list. colours holds two values
// for the window, then the normal and the highlighted row; with -1 in either of the first two, the
// rows use the full window instead of leaving the cells of a frame free.
int ListBox(int left, int top, int right, int bottom, int count, std::string_view title,
            const std::int16_t colours[4], const ItemText& text) {
  OpenWindow(left, top, right, bottom, title, colours[0], colours[1]);
  const bool framed = colours[0] != -1 && colours[1] != -1;
  const auto normal = static_cast<std::uint8_t>(colours[2]);
  const auto high = static_cast<std::uint8_t>(colours[3]);
  const int x0 = framed ? left + 1 : left;
  const int y0 = framed ? top + 1 : top;
  const int innerRight = framed ? right - 1 : right;
  const int rows = std::max(1, framed ? bottom - top - 1 : bottom - top + 1);
  Screen& s = TheScreen();
  s.SetTextAttr(normal);
  s.ClrScr();
  count = std::clamp(count, 0, 255);
  int cur = 1, first = 1;
  // Top item of the last full page: 30 items in 10 rows give 21, so the last page shows 21..30.
  const int maxFirst = std::max(1, count - rows + 1);
  auto drawRow = [&](int i) {
    int row = y0 + (i - first);
    s.Fill(x0, row, innerRight, row, ' ', normal);
    if (i >= 1 && i <= count) WriteAt(x0, row, i == cur ? high : normal, text(i));
  };
  auto drawAll = [&] {
    for (int i = first; i < first + rows; ++i) drawRow(i);
  };
  drawAll();
  int result = 0;
  HideCursor();
  for (;;) {
    if (count == 0) {
      KeyCode k = GetKey();
      if (k == key::kEsc || k == key::kEnter) break;
      continue;
    }
    KeyCode k = GetKey();
    int old = cur;
    int oldFirst = first;
    switch (k) {
      case key::kEnter: result = cur; break;
      case key::kEsc: result = 0; break;
      case key::kF1: uedit::CallHelpProc(); continue;
      case key::kUp: if (cur > 1) --cur; break;
      case key::kDown: if (cur < count) ++cur; break;
      case key::kPgUp:
        // Cursor and view jump together, so the bar keeps its place on the screen: with 10 rows,
        // cur 15 and first 12 become 5 and 2.
        if (cur - rows >= 1) { cur -= rows; first = std::max(1, first - rows); }
        else { cur = 1; first = 1; }
        break;
      case key::kPgDn:
        if (cur + rows <= count) { cur += rows; first = std::min(first + rows, maxFirst); }
        else { cur = count; first = maxFirst; }
        break;
      case key::kHome: cur = 1; first = 1; break;
      case key::kEnd: cur = count; first = maxFirst; break;
      default: continue;
    }
    if (k == key::kEnter || k == key::kEsc) break;
    if (cur < first) first = cur;                 // scrolls down one line
    if (cur > first + rows - 1) first = cur - rows + 1;  // scrolls up one line
    if (first != oldFirst) drawAll();
    else {
      drawRow(old);
      drawRow(cur);
    }
  }
  CloseWindow();
  return result;
}

// Items run left to right, then down. Esc gives 0 and sets PickCancelled; Enter on an empty list
// also gives 0 but leaves it false.
int PickList(int left, int top, int right, int bottom, int columns, int count,
             std::string_view header, const ItemText& text) {
  PickCancelled = false;
  columns = std::max(1, columns);
  // The window shrinks to whole cells: 1..80 with 4 columns gives a width of 19 and a right edge
  // of 78. The bottom edge moves up likewise when the items need fewer rows.
  const int width = std::max(1, (right - left - 1) / columns);
  right = left + columns * width + 1;
  const int totalRows = count <= 0 ? 0 : (count + columns - 1) / columns;
  const int rows = std::max(1, std::min(bottom - top - 1, totalRows));
  bottom = top + rows + 1;
  Screen& s = TheScreen();
  const auto saved = s.SaveArea(left, top, right, bottom);
  const std::uint8_t frame = PickFileOptions.frameAttr;
  DrawFrame(left, top, right, bottom, kDoubleFrame, frame);
  std::string h(header.substr(0, static_cast<std::size_t>(std::max(0, right - left - 1))));
  if (!h.empty())
    WriteAt(left + (right - left + 1 - static_cast<int>(h.size())) / 2, top, frame, h);
  const int pageItems = columns * rows;
  // first stands at the start of a grid row, hence the steps of columns. 3 columns, 7 rows in
  // total and 4 visible give 1 + 3 * 3 = 10.
  const int maxFirst = 1 + columns * std::max(0, totalRows - rows);
  int cur = count > 0 ? 1 : 0;
  int first = 1;
  auto draw = [&] {
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= columns; ++c) {
        int item = first + columns * (r - 1) + c - 1;
        int col = left + width * (c - 1) + 1;
        if (item > count) {
          s.Fill(col, top + r, col + width - 1, top + r, ' ', frame);
          continue;
        }
        // The callback has to run before the attribute is read, because it may set PickNormalAttr
        // for this item, as the one in PickFile does.
        std::string t = text(item);
        std::uint8_t attr = item == cur ? PickHighlightAttr : PickNormalAttr;
        WriteAt(col, top + r, attr, PadRight(t, ' ', width));
        if (item == cur) PlaceCursor(col, top + r);
      }
  };
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  int result = 0;
  for (;;) {
    if (cur > 0) {
      // Brings the cursor's row in at the top or, from below, at the bottom: with 3 columns and 3
      // rows, item 14 is in row 4 counted from 0, so first becomes 7 and 7..15 show.
      if (cur < first) first = 1 + columns * ((cur - 1) / columns);
      if (cur >= first + pageItems) first = 1 + columns * ((cur - 1) / columns - rows + 1);
    }
    draw();
    SetCursorShape(NormalCursor());
    KeyCode k = GetKey();
    if (k == key::kEnter) { result = cur; break; }
    if (k == key::kEsc) { PickCancelled = true; break; }
    if (count <= 0) continue;
    switch (k) {
      case key::kRight: if (cur < count) ++cur; break;
      case key::kLeft: if (cur > 1) --cur; break;
      case key::kDown:
        // Above a short last row there may be no cell straight below; the cursor then takes the
        // last item. With 3 columns and 8 items, 6 goes to 8.
        if (cur + columns <= count) cur += columns;
        else if ((cur - 1) / columns < (count - 1) / columns) cur = count;
        break;
      case key::kUp: if (cur - columns >= 1) cur -= columns; break;
      case key::kPgDn:
        cur = std::min(count, cur + pageItems);
        first = std::min(maxFirst, first + pageItems);
        break;
      case key::kPgUp:
        cur = std::max(1, cur - pageItems);
        first = std::max(1, first - pageItems);
        break;
      case key::kHome: cur = 1; first = 1; break;
      case key::kEnd: cur = count; first = maxFirst; break;
      default:
        if (k >= 32 && k <= 127) {
          char want = lower(static_cast<char>(k));
          for (int step = 1; step < count; ++step) {
            // Starts after the cursor and wraps: at 4 of 5 items the order is 5, 1, 2, 3.
            int item = (cur - 1 + step) % count + 1;
            std::string t = text(item);
            std::size_t p = t.find_first_not_of(' ');
            if (p != std::string::npos && lower(t[p]) == want) {
              cur = item;
              break;
            }
          }
        }
        break;
    }
  }
  s.RestoreArea(left, top, right, bottom, saved);
  return result;
}

bool MatchDosWildcard(std::string_view mask, std::string_view name) {
  auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
  if (mask == "*.*" || mask == "*") return true;
  // Classic glob with '*' and '?'.
  std::size_t m = 0, n = 0, starM = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || up(mask[m]) == up(name[n]))) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (starM != std::string_view::npos) {
      // On a mismatch the last star swallows one more character and matching resumes behind it.
      // "*AB" against "AAB" first takes the first A for the mask's A, fails on the second, then
      // retries from there and matches.
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  // "NAME.*" also matches "NAME" (DOS sees an empty extension).
  if (m + 2 == mask.size() && mask[m] == '.' && mask[m + 1] == '*') return true;
  if (m + 1 == mask.size() && mask[m] == '.') return true;
  return m == mask.size();
}

bool DosFileExists(std::string_view path) {
  try {
    struct stat st {};
    return ::stat(MapDosPath(path).c_str(), &st) == 0;
  } catch (const DosError&) {
    return false;
  }
}

namespace {

struct Entry {
  std::uint8_t attribute = 0;
  std::string name;
  char suffix = ' ';
  bool IsDir() const { return (attribute & dosattr::kDirectory) != 0; }
};

// Splits a mask into its directory part (as typed, with its separator)
// and its file part.
void SplitMask(std::string_view mask, std::string* dir, std::string* file) {
  // A colon also ends the directory part, so "C:*.TXT" splits into "C:" and "*.TXT".
  std::size_t p = mask.find_last_of("\\/:");
  if (p == std::string_view::npos) {
    *dir = "";
    *file = std::string(mask);
  } else {
    *dir = std::string(mask.substr(0, p + 1));
    *file = std::string(mask.substr(p + 1));
  }
}

std::string Upper(std::string s) {
  for (char& c : s) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}
std::string Lower(std::string s) {
  for (char& c : s) if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

char SeparatorOf(std::string_view mask) {
  return mask.find('\\') != std::string_view::npos || (mask.size() >= 2 && mask[1] == ':') ? '\\' : '/';
}

// Lists a host directory: files matching `file` and, when asked, the
// subdirectories (".." included unless at the root).
int ListDir(const std::string& hostDir, const std::string& file, std::uint8_t attributes,
            std::size_t limit, std::vector<Entry>* out) {
  // hostDir must end in a slash, because names are appended to it directly below.
  DIR* d = opendir(hostDir.c_str());
  if (!d) return errno == ENOENT || errno == ENOTDIR ? dos::kPathNotFound : DosErrorFromErrno(errno);
  std::vector<Entry> files, dirs;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == ".") continue;
    struct stat st {};
    if (::stat((hostDir + name).c_str(), &st) != 0) continue;
    bool isDir = S_ISDIR(st.st_mode);
    if (isDir) {
      if (!(attributes & dosattr::kDirectory)) continue;
      if (name == ".." && hostDir == "/") continue;
      // Subdirectories are not tested against the mask, so they stay listed under one like *.TXT.
      dirs.push_back({dosattr::kDirectory, name, '\\'});
    } else if (name != ".." && MatchDosWildcard(file, name)) {
      files.push_back({dosattr::kArchive, name, ' '});
    }
  }
  closedir(d);
  // Files go in first, so the limit cuts directories before files.
  for (auto& f : files) if (out->size() < limit) out->push_back(f);
  for (auto& f : dirs) if (out->size() < limit) out->push_back(f);
  return 0;
}

}  // namespace

// Returns 0 with path set for a choice and 0 with an empty path after Esc. Otherwise 1 means that
// the directory of a plain name is missing, 2 nothing to list, 3 a plain name that does not exist
// (path is still set), 4 too little memory and 5 no room for one column; codes from ListDir and
// DosError come back unchanged.
int PickFile(std::string_view maskIn, std::uint8_t attributes, int left, int top, int bottom,
             int columns, std::string& path) {
  path.clear();
  const PickFileSettings& o = PickFileOptions;
  std::string mask(maskIn);
  while (!mask.empty() && mask.front() == ' ') mask.erase(0, 1);
  while (!mask.empty() && mask.back() == ' ') mask.pop_back();
  const char sep = SeparatorOf(mask);
  try {
    if (!HasWildcard(mask)) {
      std::string host = MapDosPath(mask.empty() ? "." : mask);
      struct stat st {};
      bool isDir = ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
      bool hasEntries = false;
      if (isDir) {
        std::vector<Entry> probe;
        std::string hd = host.back() == '/' ? host : host + "/";
        // Three entries are enough to tell: at most one of them is "..", so another one proves
        // that the directory has contents.
        ListDir(hd, "*.*", dosattr::kDirectory, 3, &probe);
        hasEntries = std::any_of(probe.begin(), probe.end(),
                                 [](const Entry& e) { return e.name != ".."; });
      }
      bool endsDir = !mask.empty() && (mask.back() == ':' || mask.back() == '\\' || mask.back() == '/');
      if (isDir && hasEntries) {
        if (!endsDir) mask += sep;
        mask += "*.*";
      } else if (isDir && endsDir) {
        return 2;
      } else {
        // The mask as a file name.
        std::string dir, file;
        SplitMask(mask, &dir, &file);
        std::string hostDir = NormaliseDir(dir.empty() ? "." : dir);
        struct stat ds {};
        if (::stat(hostDir.c_str(), &ds) != 0 || !S_ISDIR(ds.st_mode)) return 1;
        path = o.completePath ? hostDir + MatchNameInDir(hostDir, file) : mask;
        return DosFileExists(path) ? 0 : 3;
      }
    }
    // Window geometry.
    const int nameWidth = o.showExtensions ? 12 : 8;
    const int colWidth = nameWidth + 3;
    std::string header = " " + mask + " ";
    int cols = columns;
    int right = 0;
    // Gives up columns until the window fits: from left 10 with cells of 15, five columns would
    // end at 85, four at 70. A long header can widen the window too.
    for (; cols >= 1; --cols) {
      right = left + cols * colWidth;
      right = std::max(right, left + static_cast<int>(header.size()) + 1);
      if (right <= Screen::kCols) break;
    }
    if (cols < 1) return 5;
    // Memory: the saved screen area and 100 bytes stay free; an entry
    // (attribute, str[12], str[1]) is 16 bytes.
    std::int64_t keep = static_cast<std::int64_t>(right - left + 1) * (bottom - top + 1) * 2 + 100;
    std::int64_t fit = (LargestFreeBlock() - keep) / 16;
    if (fit < 2) return 4;
    const std::size_t limit = static_cast<std::size_t>(std::min<std::int64_t>(500, fit));

    for (;;) {
      std::string dir, file;
      SplitMask(mask, &dir, &file);
      std::string hostDir = NormaliseDir(dir.empty() ? "." : dir);
      std::vector<Entry> entries;
      int err = ListDir(hostDir, file, attributes, limit, &entries);
      if (err) return err;
      if (entries.empty()) return 2;
      std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (o.directoriesFirst && a.IsDir() != b.IsDir()) return a.IsDir();
        return Upper(a.name) < Upper(b.name);
      });
      auto shown = [&](const Entry& e) {
        std::string n = e.name;
        if (n != ".." && !o.showExtensions) {
          std::size_t dot = n.rfind('.');
          // dot > 0 keeps a name whole whose one dot comes first, such as .profile, which would
          // otherwise shrink to nothing.
          if (dot != std::string::npos && dot > 0) n.resize(dot);
        }
        if (n != "..") n = (e.IsDir() ? o.directoriesUpper : o.filesUpper) ? Upper(n) : Lower(n);
        return n;
      };
      PickHighlightAttr = o.highlightAttr;
      int chosen = PickList(left, top, right, bottom, cols, static_cast<int>(entries.size()),
                            header, [&](int i) {
                              const Entry& e = entries[static_cast<std::size_t>(i - 1)];
                              PickNormalAttr = e.IsDir() ? o.dirAttr : o.fileAttr;
                              return " " + shown(e) + e.suffix;
                            });
      if (PickCancelled || chosen < 1) return 0;
      const Entry& e = entries[static_cast<std::size_t>(chosen - 1)];
      if (e.IsDir()) {
        // The new mask is the chosen directory plus the old file part, so the same filter holds
        // there; path stays empty until a file is chosen.
        std::string next = NormaliseDir(hostDir + e.name);
        mask = next + file;
        header = " " + mask + " ";
        continue;
      }
      std::string name = e.name;
      // A name without an extension is returned with a closing dot: README becomes "README.".
      if (name.find('.') == std::string::npos) name += '.';
      path = (o.completePath ? hostDir : dir) + name;
      return 0;
    }
  } catch (const DosError& e) {
    return e.code();
  }
}

}  // namespace vntx
