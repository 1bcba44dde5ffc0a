/*
 * Draws menus over saved screen areas and turns keys into the chosen item's key.
 * PullDownBar::Choose runs the bar and calls RunList for a drop-down, ChooseFromMenu calls it for
 * a free-standing list, and RunList calls itself for submenus. A positive result is a chosen key
 * and passes up through the levels, closing the lists on the way; zero or a negative result closes
 * one list and tells the caller how to go on. Selections travel by reference, so the bar remembers
 * the last item of each drop-down.
 */
#include "menubar.h"

#include <algorithm>
#include <cctype>

#include "console/getkey.h"
#include "console/screenwriter.h"
#include "console/windows.h"

namespace vntx {
namespace {

constexpr std::uint8_t kSubmenuMark = 0x10;  // the small right-pointing triangle

// What a list hands back besides a chosen key.
constexpr int kClosed = 0;
// Negative, because callers take a result above zero as an item's key.
constexpr int kWantLeft = -1;
constexpr int kWantRight = -2;

int Upper(int c) { return std::toupper(static_cast<unsigned char>(c)); }

// Items of `items` answering to letter `c`: hot letters first, first
// letters only where no hot letter matches.
std::vector<int> LetterMatches(const std::vector<MenuItem>& items, int c) {
  std::vector<int> hits;
  for (int i = 0; i < static_cast<int>(items.size()); ++i)
    if (items[i].hot != 0 && Upper(items[i].hot) == Upper(c)) hits.push_back(i);
  if (!hits.empty()) return hits;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const std::string& t = items[i].text;
    auto p = t.find_first_not_of(' ');
    if (p != std::string::npos && Upper(t[p]) == Upper(c)) hits.push_back(i);
  }
  return hits;
}

// Where a letter key moves the selection, and whether that chooses.
bool ApplyLetter(const std::vector<MenuItem>& items, KeyCode k, int& sel, bool& choose) {
  if (k < 0x21 || k > 0xFF) return false;
  auto hits = LetterMatches(items, k);
  if (hits.empty()) return false;
  if (hits.size() == 1) {
    sel = hits[0];
    choose = true;
    return true;
  }
  // hits is in rising order, as upper_bound needs. With hits 1 and 4, sel 1 moves to 4, and sel 4
  // finds nothing higher and wraps to 1.
  auto next = std::upper_bound(hits.begin(), hits.end(), sel);
  sel = next == hits.end() ? hits[0] : *next;
  choose = false;
  return true;
}

// Depth-first search that leaves in path the index to take at each level. A failed branch pops its
// index, so path ends as it began when the key is not found. The key of an item with a submenu is
// not compared.
bool FindPath(const std::vector<MenuItem>& items, int key, std::vector<int>& path) {
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    path.push_back(i);
    if (items[i].sub.empty() ? items[i].key == key : FindPath(items[i].sub, key, path))
      return true;
    path.pop_back();
  }
  return false;
}

void ShowHelp(const MenuColours& c, const std::string& help) {
  if (c.helpRow <= 0) return;
  std::string line = " " + help;
  line.resize(80, ' ');
  WriteAt(1, c.helpRow, c.help, line);
}

class ListBoxGeometry {
 public:
  ListBoxGeometry(const std::vector<MenuItem>& items, int col, int row) {
    width_ = 0;
    bool anySub = false;
    for (const auto& it : items) {
      width_ = std::max(width_, static_cast<int>(it.text.size()));
      anySub = anySub || !it.sub.empty();
    }
    width_ += anySub ? 4 : 2;  // a space each side, and room for the mark
    // A box too wide for its place slides left: col 70 with width_ 14 gives right_ 80 and left_
    // 65. Rows work alike, so 8 items at row 20 of a 25-row screen take rows 16 to 25.
    right_ = std::min(80, col + width_ + 1);
    left_ = std::max(1, right_ - width_ - 1);
    int rows = TheScreen().Rows();
    bottom_ = std::min(rows, row + static_cast<int>(items.size()) + 1);
    top_ = std::max(1, bottom_ - static_cast<int>(items.size()) - 1);
  }
  int left_, top_, right_, bottom_, width_;
};

void DrawItem(const MenuItem& it, int col, int row, int width, bool selected,
              const MenuColours& c, std::uint8_t normal) {
  std::string line = " " + it.text;
  line.resize(static_cast<std::size_t>(width), ' ');
  if (!it.sub.empty()) line[width - 2] = static_cast<char>(kSubmenuMark);
  WriteAt(col, row, selected ? c.select : normal, line);
  int hot = it.HotIndex();
  if (!selected && hot >= 0 && hot + 1 < width)
    WriteAt(col + 1 + hot, row, c.hot, std::string(1, it.text[hot]));
}

// Runs one vertical list and the submenus below it. `path` preselects an
// item at each depth.
int RunList(const std::vector<MenuItem>& items, int col, int row, const MenuColours& c,
            std::vector<int>* path, std::size_t depth, int& sel, bool onBar) {
  // Without items there is nothing to select, and the clamp below would get an upper bound of -1.
  if (items.empty()) return kClosed;
  Screen& s = TheScreen();
  ListBoxGeometry g(items, col, row);
  // The loop below is left by break, not by return, so that RestoreArea can put this area back.
  auto saved = s.SaveArea(g.left_, g.top_, g.right_, g.bottom_);
  DrawFrame(g.left_, g.top_, g.right_, g.bottom_, kSingleFrame, c.frame);
  int visible = g.bottom_ - g.top_ - 1;
  // Lists do not scroll: items beyond the rows of the box are neither drawn nor selectable.
  int count = std::min(static_cast<int>(items.size()), visible);
  if (path && path->size() > depth) sel = (*path)[depth];
  sel = std::clamp(sel, 0, count - 1);
  auto drawAll = [&] {
    for (int i = 0; i < count; ++i)
      DrawItem(items[i], g.left_ + 1, g.top_ + 1 + i, g.width_, i == sel, c, c.body);
    ShowHelp(c, items[sel].help);
  };
  drawAll();
  // With path {2, 0} the top list selects item 2 and opens it without reading a key; one level
  // down no deeper index is left, so that list selects item 0 and waits.
  bool autoOpen = path && path->size() > depth + 1;
  int result = kClosed;
  for (;;) {
    bool choose = autoOpen;
    KeyCode k = 0;
    if (!autoOpen) k = GetKey();
    autoOpen = false;
    if (k == key::kUp) sel = sel == 0 ? count - 1 : sel - 1;
    else if (k == key::kDown) sel = sel == count - 1 ? 0 : sel + 1;
    else if (k == key::kHome) sel = 0;
    else if (k == key::kEnd) sel = count - 1;
    else if (k == key::kEnter) choose = true;
    else if (k == key::kEsc) { result = kClosed; break; }
    else if (k == key::kLeft) {
      // Left moves along the bar from a drop-down, closes a submenu, and does nothing in a
      // free-standing top list.
      if (onBar || depth > 0) { result = onBar && depth == 0 ? kWantLeft : kClosed; break; }
    } else if (k == key::kRight) {
      if (!items[sel].sub.empty()) choose = true;
      else if (onBar) { result = kWantRight; break; }
    } else if (!choose) {
      ApplyLetter(items, k, sel, choose);
    }
    drawAll();
    if (!choose) continue;
    if (items[sel].sub.empty()) { result = items[sel].key; break; }
    int subSel = 0;
    // Opens on the row of the selected item, one column inside this frame's right edge. onBar is
    // false below the first level, so Right on a plain item there does not move the bar.
    int r = RunList(items[sel].sub, g.right_ - 1, g.top_ + 1 + sel, c, path, depth + 1, subSel,
                    false);
    if (path) path->clear();  // the preselection is used once
    if (r > 0) { result = r; break; }
    drawAll();
  }
  s.RestoreArea(g.left_, g.top_, g.right_, g.bottom_, saved);
  return result;
}

}  // namespace

int MenuItem::HotIndex() const {
  if (hot == 0) return -1;
  auto p = text.find(hot);
  if (p != std::string::npos) return static_cast<int>(p);
  for (std::size_t i = 0; i < text.size(); ++i)
    if (Upper(text[i]) == Upper(hot)) return static_cast<int>(i);
  return -1;
}

// lastItem_ takes its size from entries_ after the move into it; this works because entries_ is
// declared first and so is initialised first.
PullDownBar::PullDownBar(std::vector<MenuItem> entries, MenuColours colours, int top, int left,
                         int right)
    : entries_(std::move(entries)), colours_(colours), top_(top), left_(left), right_(right),
      lastItem_(entries_.size(), 0) {}

PullDownBar::~PullDownBar() { Close(); }

// With left_ 1 and a first text of 6 characters, the first two entries start at columns 3 and 10.
int PullDownBar::EntryColumn(int i) const {
  int col = left_ + 2;
  for (int j = 0; j < i; ++j) col += static_cast<int>(entries_[j].text.size()) + 1;
  return col;
}

void PullDownBar::DrawBar() const {
  DrawFrame(left_, top_, right_, top_ + 2, kDoubleFrame, colours_.frame);
  TheScreen().Fill(left_ + 1, top_ + 1, right_ - 1, top_ + 1, ' ', colours_.header);
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
    const MenuItem& e = entries_[i];
    bool sel = i == current_;
    WriteAt(EntryColumn(i), top_ + 1, sel ? colours_.select : colours_.header, e.text);
    int hot = e.HotIndex();
    if (!sel && hot >= 0) WriteAt(EntryColumn(i) + hot, top_ + 1, colours_.hot, e.text.substr(hot, 1));
  }
}

void PullDownBar::Open() {
  // Choose calls Open each time; a second save would store the bar itself as the screen under it.
  if (open_) return;
  Screen& s = TheScreen();
  saved_ = s.SaveArea(left_, top_, right_, top_ + 2);
  if (colours_.helpRow > 0) savedHelp_ = s.SaveArea(1, colours_.helpRow, 80, colours_.helpRow);
  savedCursor_ = GetCursorShape();
  open_ = true;
  DrawBar();
}

void PullDownBar::Close() {
  if (!open_) return;
  Screen& s = TheScreen();
  s.RestoreArea(left_, top_, right_, top_ + 2, saved_);
  if (colours_.helpRow > 0) s.RestoreArea(1, colours_.helpRow, 80, colours_.helpRow, savedHelp_);
  SetCursorShape(savedCursor_);
  open_ = false;
}

int PullDownBar::Choose() {
  Open();
  HideCursor();
  int n = static_cast<int>(entries_.size());
  if (n == 0) return 0;
  // Set when the last call returned an item from a drop-down; that list then opens again at once
  // on the same item.
  bool dropped = dropped_;
  dropped_ = false;
  for (;;) {
    DrawBar();
    ShowHelp(colours_, entries_[current_].help);
    bool open = dropped;
    if (!open) {
      KeyCode k = GetKey();
      if (k == key::kEsc) return 0;
      if (k == key::kLeft) current_ = current_ == 0 ? n - 1 : current_ - 1;
      else if (k == key::kRight) current_ = current_ == n - 1 ? 0 : current_ + 1;
      else if (k == key::kHome) current_ = 0;
      else if (k == key::kEnd) current_ = n - 1;
      else if (k == key::kEnter || k == key::kDown) open = true;
      else ApplyLetter(entries_, k, current_, open);
      if (!open) continue;
      DrawBar();
    }
    const MenuItem& e = entries_[current_];
    if (e.sub.empty()) {
      dropped_ = false;
      return e.key;
    }
    int r = RunList(e.sub, EntryColumn(current_) - 1, top_ + 3, colours_, nullptr, 0,
                    lastItem_[current_], true);
    if (r > 0) {
      dropped_ = true;
      return r;
    }
    // After Left or Right the neighbour's drop-down opens without a key; after Esc the bar waits
    // for one.
    dropped = r != kClosed;
    if (r == kWantLeft) current_ = current_ == 0 ? n - 1 : current_ - 1;
    if (r == kWantRight) current_ = current_ == n - 1 ? 0 : current_ + 1;
    // A direct entry reached by Left/Right waits on the bar.
    if (dropped && entries_[current_].sub.empty()) dropped = false;
  }
}

int ChooseFromMenu(const std::vector<MenuItem>& items, int col, int row, int preselect,
                   const MenuColours& colours) {
  std::vector<int> path;
  if (preselect != 0) FindPath(items, preselect, path);
  Screen& s = TheScreen();
  // Read before HideCursor, so that the caller's shape is what comes back.
  std::uint16_t shape = GetCursorShape();
  std::vector<Cell> help;
  if (colours.helpRow > 0) help = s.SaveArea(1, colours.helpRow, 80, colours.helpRow);
  HideCursor();
  int sel = 0;
  int r = RunList(items, col, row, colours, &path, 0, sel, false);
  if (colours.helpRow > 0) s.RestoreArea(1, colours.helpRow, 80, colours.helpRow, help);
  SetCursorShape(shape);
  return r > 0 ? r : 0;
}

}  // namespace vntx
