/*
 * Turns the command line into one maintenance action and writes its text to the UtilScreen it is
 * handed. RunVntxUtil clears the screen and prints the banner, then matches the first parameter
 * against the command names and either shows a help page or calls the function that does the work.
 * The help pages only print, so asking for help never starts a conversion or changes a node.
 * DosJoin stands apart from this flow and builds a path from a directory and a name.
 */
#include "utils/vntxutil.h"

#include <cctype>

namespace vntx::util {
namespace {

// Works on its own copy, so the caller's text keeps its case. The cast to unsigned char is needed
// because toupper is undefined for negative char values, which bytes above 127 can be.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void PrintCommands(UtilScreen& s) {
  s.Line("Command line options:");
  s.Line();
  s.Line("   FLSEARCH      - Convert Vantorix's FLSEARCH.BBS to FLSEARCH.CTL");
  s.Line("   INITFILEAREAS - Initial new file areas (make paths etc.)");
  s.Line("   LIMITS        - Convert Vantorix's LIMITS.BBS to LIMITS.CTL");
  s.Line("   NODESTATUS    - Change the status of any node");
  s.Line("   FILEDATE      - Fix FILES.BBS file dates");
  s.Line();
  s.Line("(more help with command and ?)");
}

void HelpFlsearch(UtilScreen& s) {
  s.Line("VNTXUTIL FLSEARCH - Convert FLSEARCH.BBS to FLSEARCH.CTL.");
  s.Line();
  s.Line("   This command convert's your Vantorix's FLSEARCH.BBS to QuickBBS compatible");
  s.Line("   FLSEARCH.CTL, which you may use with QuickBBS's utilities, which needs it.");
}

void HelpLimits(UtilScreen& s) {
  s.Line("VNTXUTIL LIMITS - Convert LIMITS.BBS to LIMITS.CTL.");
  s.Line();
  s.Line("   This command convert's your Vantorix's LIMITS.BBS to QuickBBS compatible");
  s.Line("   LIMITS.CTL, which you may use with QuickBBS's utilities, which needs it.");
}

void HelpNodeStatus(UtilScreen& s) {
  s.Line("VNTXUTIL NODESTATUS NODE_NUMBER STATUS - change status of node");
  s.Line();
  s.Line("You can use this command to change the status of some node.");
  s.Line("Node_number can be a number from 1 to number of nodes in your system.");
  s.Line("Status can be 1 or 2.");
  s.Line();
  s.Line("Examples :");
  s.Line();
  s.Line("VNTXUTIL NODESTATUS 5 1 changes the status of node #5 to 'down'");
  s.Line("VNTXUTIL NODESTATUS 3 2 changes the status of node #3 to 'waiting for call'");
}

void HelpFileDate(UtilScreen& s) {
  s.Line("   FILEDATE      - Fix FILES.BBS file dates");
  s.Line();
  s.Line("   This command is used to touch FILES.BBS to point to the");
  s.Line("   date of the newest files in the area. This option is useful");
  s.Line("   if you use the \"check FILES.BBS date\" option from config and");
  s.Line("   some external program touches your FILES.BBS date ie. when");
  s.Line("   updating it.");
}

void HelpInitFileAreas(UtilScreen& s) {
  s.Line("VNTXUTIL INITFILEAREAS - Help");
  s.Line();
  s.Line("   This command init your Vantorix's File Areas that you have defined in");
  s.Line("   FLSEARCH.BBS. You may use following parameters with this command:");
  s.Line("           -F : Make All FILES.BBSs if they don't exist.");
  s.Line("           -D : Make All DIR.BBSs from file area names in you FLSEARCH.BBS.");
  s.Line("           -A : Add All Missing Files to FILES.BBS.");
}

// Looks only at the parameter right after the command and needs it to be exactly "?", so "LIMITS
// ?" asks for help but "LIMITS /?" does not.
bool AskedForHelp(const std::vector<std::string>& args) { return args.size() > 1 && args[1] == "?"; }

}  // namespace

// A directory counts as a host one only if it starts with '/' and holds no backslash: "/bbs" and
// "A" give "/bbs/A", while "C:\BBS" gives "C:\BBS\A". Anything else, a relative or empty directory
// included, gets a backslash. The separator is added unconditionally, so pass dir without a
// trailing one.
std::string DosJoin(const std::string& dir, const std::string& name) {
  bool host = !dir.empty() && dir[0] == '/' && dir.find('\\') == std::string::npos;
  return dir + (host ? "/" : "\\") + name;
}

int RunVntxUtil(const std::vector<std::string>& args, UtilScreen& screen) {
  screen.Clear();
  screen.Line(kBanner);
  screen.Line();
  // Testing for emptiness first keeps args[0] valid here and below. A '?' anywhere in the first
  // parameter will do, so "/?" and "-?" also list the commands.
  if (args.empty() || args[0].find('?') != std::string::npos) {
    PrintCommands(screen);
    return 0;
  }
  std::string command = Upper(args[0]);
  if (command == "FLSEARCH") {
    AskedForHelp(args) ? HelpFlsearch(screen) : ConvertFileAreas(screen);
  } else if (command == "LIMITS") {
    AskedForHelp(args) ? HelpLimits(screen) : ConvertLimits(screen);
  } else if (command == "NODESTATUS") {
    // Without both numbers a sysop gets the help rather than a node taken
    // down by a status that was never typed.
    if (AskedForHelp(args) || args.size() < 3)
      HelpNodeStatus(screen);
    else
      SetNodeStatus(args[1], args[2], screen);
  } else if (command == "FILEDATE") {
    AskedForHelp(args) ? HelpFileDate(screen) : FixFileDates(screen);
  } else if (command == "INITFILEAREAS") {
    InitOptions opts;
    // Starts at 1 because args[0] is the command itself. Switches may come in any order and add
    // up.
    for (std::size_t i = 1; i < args.size(); ++i) {
      const std::string& p = args[i];
      // Returns before InitFileAreas is reached, so "-F ?" shows help and creates nothing, even
      // though -F was already read.
      if (!p.empty() && p[0] == '?') {
        HelpInitFileAreas(screen);
        return 0;
      }
      // Only the second character is read, in either case: "-f" sets makeLists, and "-FD" sets
      // makeLists alone. Shorter parameters give 0, which matches no switch.
      char sw = p.size() > 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(p[1]))) : 0;
      if (sw == 'F') opts.makeLists = true;
      if (sw == 'D') opts.makeDirNames = true;
      if (sw == 'A') opts.addFiles = true;
    }
    InitFileAreas(opts, screen);
  } else {
    // Uses args[0] rather than the uppercased copy, so the name is shown as it was typed.
    screen.Line("Unknown command: \"" + args[0] + "\" entered.");
  }
  screen.EndLine();
  return 0;
}

}  // namespace vntx::util
