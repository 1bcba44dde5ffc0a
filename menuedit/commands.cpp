/*
 * Maps command numbers to names, parameter hints and the picker's menu tree. The constant tables
 * feed both views: BuildTree turns them into nested items, and ByNumber flattens them into an
 * array for lookups by number. Each view is built on first use and then shared. A picker key is
 * usually the command number, but some commands have a second entry told apart by its data;
 * PickerKeyOf goes from a menu line to a key, CommandOfPickerKey from a key to the number.
 */
#include "commands.h"

#include <array>

#include "console/textutil.h"

namespace vntx::menuedit {
namespace {

// Parameter hints shared by several commands.
constexpr const char* kMenuHint = "Menu Name [Password] [/M /F] [/NS] /[/T??:??" "-??:??]";
constexpr const char* kBoardHint = "Board # or /M [/F /R /I /N /S /M /O]";
constexpr const char* kPathOrF = "Full path or /F";
constexpr const char* kAnsName = "ANS/ASC filename";
constexpr const char* kFlsearch = "[External FLSEARCH name]";

struct Command {
  int number;
  const char* name;
  // Occurs in the name in the same case: 's' is the s in Gosub, 'W' the W in passWord. End markers
  // and hidden commands have 0.
  char hot;
  const char* hint;  // nullptr: no parameters
};

// Every command with a picker entry, grouped as in the picker. Number -1
// marks the start of a nested submenu, -2 its end.
const Command kGoto[] = {{1, "Goto new menu", 'G', kMenuHint},
                         {2, "Gosub new menu", 's', kMenuHint},
                         {3, "Return from gosub", 'R', nullptr},
                         {4, "Clear stack & Goto", 'C', kMenuHint}};
const Command kMessages[] = {
    {23, "Read messages", 'R', kBoardHint},
    {27, "Write message", 'W', "Board # or /M [/L /T=<Target_Name> /S=<Subject>]"},
    {24, "Scan messages", 'S', kBoardHint},
    {25, "Quickscan messages", 'Q', kBoardHint},
    {26, "Delete selected msgs", 'D', nullptr},
    {22, "Personal mail", 'P', "[/A] [/G]"},
    {28, "Select Combined", 'C', nullptr},
    {68, "Area change", 'A', "[/N /G=? /3]"},
    {57, "Leave comment to next user", 'L', nullptr},
    {80, "View areas with new msgs", 'V', "[/C]"},
    {83, "Upload QWK packet", 'U', nullptr},
    {82, "Download QWK/TXT packet", 'o', nullptr},
    {84, "Change lastread pointers", 'h', nullptr},
    {88, "Browse the nodelist", 'B', nullptr},
    {89, "Area-by-area combined", 'e', nullptr},
    {92, "Choose QWK archiver", 'h', nullptr},
    {101, "Leave comment to posters", 'm', "[/R]"}};
// Markers must pair up, or entries after a missing -2 would still land in the submenu. Here 35 to
// 37 go under File search and 60 to 62 under Temp directory, while 30 is back at the outer level.
const Command kFiles[] = {
    {32, "Download file(s)", 'D', "[Full path or /F] [/P?] [Password]"},
    {33, "Upload file(s)", 'U', kPathOrF},
    {31, "List FILES.BBS", 'L', kPathOrF},
    {-1, "File search", 'F', nullptr},
    {35, "Keyword file search", 'K', kFlsearch},
    {36, "Name file search", 'N', kFlsearch},
    {37, "List new files", 'L', nullptr},
    {-2, nullptr, 0, nullptr},
    {-1, "Temp directory", 'T', nullptr},
    {60, "Extract to tempdir", 'E', "Full path, /F or empty"},
    {61, "Archive (pack) files", 'A', nullptr},
    {62, "Delete files", 'D', nullptr},
    {-2, nullptr, 0, nullptr},
    {30, "Dos directory", 'o', kPathOrF},
    {38, "View a textfile", 'V', kPathOrF},
    {29, "Move a file", 'M', kPathOrF},
    {34, "Archive list", 'A', kPathOrF},
    {69, "Select File Area", 'S', nullptr},
    {pickerkey::kPickFileArea, "Pick file area", 'P', nullptr},
    {48, "Specific file download", 'e', "Full path & name"},
    {81, "Check file for viruses", 'C', kPathOrF},
    {90, "Attach a file", 't', "[Msg area number]"},
    {91, "File attach check", 'i', nullptr},
    {93, "SysOp download", 'y', nullptr},
    {95, "Remove flagged file(s)", 'R', "[/S]"},
    {97, "Pick default protocol", 'k', nullptr}};
const Command kUser[] = {{16, "Change City & State", 'C', nullptr},
                         {17, "Change passWord", 'W', nullptr},
                         {18, "Change Length of screen", 'L', nullptr},
                         {59, "Change cOlors", 'O', nullptr},
                         {67, "Change pHonenumbers", 'H', "[/D] [/V]"},
                         {70, "Change Alias", 'A', nullptr},
                         {77, "Change langUage", 'U', nullptr},
                         {19, "Toggle Screen clear", 'S', nullptr},
                         {20, "Toggle Page pausing", 'P', nullptr},
                         {21, "Toggle Graphics mode", 'G', nullptr},
                         {41, "Toggle Fullscreen editor", 'F', nullptr},
                         {53, "Toggle Mailcheck at logon", 'M', nullptr},
                         {54, "Toggle Newfiles check at logon", 'N', nullptr},
                         {79, "Toggle fullscreen Viewer", 'V', nullptr},
                         {96, "Toggle comB. mail check", 'B', nullptr},
                         {98, "Toggle hoTkeys", 'T', nullptr}};
const Command kSystem[] = {{8, "Version information", 'V', nullptr},
                           {13, "User listing", 'U', "[/S /L]"},
                           {14, "Time statistics", 'T', nullptr},
                           {pickerkey::kTodayCallers, "Today callers", 'T', nullptr},
                           {58, "Previous 15 callers", 'P', nullptr},
                           {71, "Alias listing", 'A', nullptr},
                           {10, "Usage Graph", 'G', "[/H]"},
                           {85, "Show aphorism", 'S', "Aphorism file path and name [/N]"},
                           {88, "Browse nodelists", 'B', nullptr},
                           {94, "Agegraph", 'e', "[/S=?]"}};
const Command kMultiline[] = {{75, "Users online", 'U', nullptr},
                              {pickerkey::kStatusOfOtherLines, "Status of other lines", 'S', nullptr},
                              {76, "Message to other line", 'M', nullptr},
                              {78, "Toggle do not disturb", 'T', nullptr},
                              {99, "Chat between nodes", 'C', nullptr},
                              {100, "Add conference", 'A', nullptr},
                              {pickerkey::kDeleteConference, "Delete conference", 'D', nullptr}};
const Command kDisplay[] = {{5, "Display ANS/ASC file", 'D', kAnsName},
                            {45, "Display ANS/ASC + wait <CR>", 'A', kAnsName},
                            {39, "Full path display", 'F', kPathOrF},
                            {40, "Hotkeys display (ANS/ASC)", 'H', kAnsName},
                            {6, "Selection menu", 'S', "1-7 character ans/asc filename"}};
const Command kDos[] = {
    {7, "Shell and Run program", 'S', "Command line"},
    {15, "Exit to dos with errorlevel", 'E', "Dos errorlevel (6-255) [menu to return]"},
    {12, "Run questionnaire", 'R', "1-8 Character questionnaire filename"},
    {47, "Create SYSTEM.LOG entry", 'C', "Text to be written in SYSTEM.LOG (^K, ^F valid)"},
    {86, "Run a door", 'u', "Door number or /D"},
    {87, "Select a door from list", 'l', "[/R]"}};
const Command kBbsList[] = {{63, "Long list display", 'L', nullptr},
                            {55, "Short list display", 'S', nullptr},
                            {56, "Add BBS to list", 'A', nullptr},
                            {64, "Change BBS in list", 'C', nullptr},
                            {65, "Remove BBS from list", 'R', nullptr},
                            {66, "Download BBS list", 'D', nullptr}};
const Command kTimeBank[] = {{72, "Show user's balance", 'S', nullptr},
                             {73, "Deposit time to bank", 'D', nullptr},
                             {74, "Withdraw time from bank", 'W', nullptr}};
// BuildTree picks these by index, so their order matters: 0 is Page SysOp, 1 Log out, 2 Text line.
const Command kRootSingles[] = {{11, "Page SysOp", 'P', "Page Prompt"},
                                {9, "Log out", 'L', nullptr},
                                {0, "Text line", 'T', nullptr}};
// Numbers that only "Other type" reaches.
const Command kHidden[] = {{42, "", 0, nullptr}, {43, "", 0, nullptr}, {44, "", 0, nullptr},
                           {46, "", 0, kPathOrF}};

// Second entries for commands already listed, as key, command and data. 75 alone is Users online,
// 75 with /S is Status of other lines. The data must be in upper case here, since PickerKeyOf
// compares it with upper-cased text.
constexpr PseudoEntry kPseudo[] = {{pickerkey::kStatusOfOtherLines, 75, "/S"},
                                   {pickerkey::kPickFileArea, 69, "/P"},
                                   {pickerkey::kTodayCallers, 58, "/T"},
                                   {pickerkey::kDeleteConference, 100, "/D"}};

// Turns a flat table into items with at most one level of submenus; a -1 inside an open submenu
// would start a sibling, not a deeper level.
template <std::size_t N>
std::vector<MenuItem> Items(const Command (&list)[N]) {
  std::vector<MenuItem> out;
  std::vector<MenuItem>* target = &out;
  for (const Command& c : list) {
    if (c.number == -1) {
      out.push_back({c.name, c.hot, 0, {}});
      // Nothing is added to out until the next marker, so no reallocation can invalidate this
      // pointer into its last element.
      target = &out.back().sub;
    } else if (c.number == -2) {
      target = &out;
    } else {
      // Submenu headers carry key 0, so command 0, the text line, needs a key of its own.
      target->push_back({c.name, c.hot, c.number == 0 ? kTextLineKey : c.number, {}});
    }
  }
  return out;
}

std::vector<MenuItem> BuildTree() {
  auto single = [](int i) {
    const Command& c = kRootSingles[i];
    return MenuItem{c.name, c.hot, c.number == 0 ? kTextLineKey : c.number, {}};
  };
  return {
      {"Goto & Gosub", 'G', 0, Items(kGoto)},
      {"Message base", 'M', 0, Items(kMessages)},
      {"File base", 'F', 0, Items(kFiles)},
      {"User options", 'U', 0, Items(kUser)},
      {"System information", 'S', 0, Items(kSystem)},
      single(0),
      single(1),
      {"Multiline options", 'n', 0, Items(kMultiline)},
      {"Display text", 'D', 0, Items(kDisplay)},
      {"Questionnaire & Dos", 'Q', 0, Items(kDos)},
      {"BBS list options", 'B', 0, Items(kBbsList)},
      {"Time bank options", 'i', 0, Items(kTimeBank)},
      single(2),
      {"Other type", 'O', pickerkey::kOtherType, {}},
  };
}

// A null name marks a number that no table lists; a listed one has a non-null name and hint,
// though either may be empty.
struct Known {
  const char* name = nullptr;
  const char* hint = nullptr;
};

const std::array<Known, 256>& ByNumber() {
  static const std::array<Known, 256> table = [] {
    std::array<Known, 256> t{};
    auto add = [&](const auto& list) {
      // The range check keeps out the markers and anything beyond the array. The first entry for a
      // number wins, so 88 stays "Browse the nodelist" from kMessages although kSystem lists it
      // again. A null hint becomes "" because CommandHint makes a string_view of it, which must
      // not be given null.
      for (const Command& c : list)
        if (c.number >= 0 && c.number < 256 && t[c.number].name == nullptr)
          t[c.number] = {c.name, c.hint ? c.hint : ""};
    };
    // The order decides which duplicate counts. kHidden belongs here despite its empty names:
    // without it CommandHint would call 42, 43, 44 and 46 unknown.
    add(kGoto), add(kMessages), add(kFiles), add(kUser), add(kSystem), add(kMultiline);
    add(kDisplay), add(kDos), add(kBbsList), add(kTimeBank), add(kRootSingles), add(kHidden);
    return t;
  }();
  return table;
}

}  // namespace

// Callers share one tree, and the reference stays valid for the rest of the run.
const std::vector<MenuItem>& CommandPickerTree() {
  static const std::vector<MenuItem> tree = BuildTree();
  return tree;
}

// An empty result means a known command without parameters, such as 8; "Unknown" means a number
// that no table lists or one outside 0 to 255, such as 300.
std::string_view CommandHint(int command) {
  if (command < 0 || command > 255) return "Unknown";
  const Known& k = ByNumber()[command];
  return k.name ? k.hint : "Unknown";
}

// An empty name does not prove a number unknown, since 42 is listed with one; CommandHint tells
// the two apart.
std::string CommandName(int command) {
  if (command < 0 || command > 255) return {};
  const Known& k = ByNumber()[command];
  return k.name ? k.name : "";
}

// Gives nullptr for ordinary keys, otherwise a pointer into the constant table, which the caller
// does not own.
const PseudoEntry* FindPseudoEntry(int pickerKey) {
  for (const auto& p : kPseudo)
    if (p.key == pickerKey) return &p;
  return nullptr;
}

// The whole data has to match, ignoring case: command 100 with /d gives the Delete conference key,
// while 100 with other data stays 100, Add conference.
int PickerKeyOf(const MenuLine& line) {
  std::string data = UpperNational(line.Data());
  for (const auto& p : kPseudo)
    if (line.Command() == p.command && data == p.data) return p.key;
  return line.Command();
}

// Gives only the number; a caller that also needs the data, such as /P for Pick file area, gets it
// from FindPseudoEntry. Ordinary keys come back unchanged.
int CommandOfPickerKey(int pickerKey) {
  if (const PseudoEntry* p = FindPseudoEntry(pickerKey)) return p->command;
  if (pickerKey == kTextLineKey) return 0;
  return pickerKey;
}

}  // namespace vntx::menuedit
