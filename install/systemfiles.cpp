/*
 * Makes the directories and the missing files of a new system, and reports each result through the
 * Dialogue. Both public functions read the same Configuration, in which a directory that could not
 * be used is an empty optional. A DosError is turned into a line of output where it occurs, so one
 * failure does not keep the later directories or files from being tried.
 */
#include "install/systemfiles.h"

#include "platform/doserror.h"
#include "platform/dospath.h"
#include "platform/fileio.h"
#include "platform/makedirs.h"
#include "records/newsystem.h"
#include "records/nodes.h"

namespace vntx::install {
namespace {

// The code of a thrown DosError is shown in place of the returned one, so both kinds of result end
// up in the same line.
void MakeOne(Dialogue& d, const char* label, const std::optional<ResolvedDir>& dir) {
  if (!dir) return;
  int rc = 0;
  try {
    rc = MakeDirectoryLevels(dir->host);
  } catch (const DosError& e) {
    rc = e.code();
  }
  d.Line(std::string(label) + dir->stored + " --> " + std::to_string(rc));
}

// A file of the system directory by its name, one elsewhere by its path.
std::string Shown(const std::string& startDir, const std::string& path) {
  // The slash keeps /x/BBS from matching /x/BBS2/F. An empty startDir matches everything and
  // leaves the path whole.
  std::string dir = startDir.empty() || startDir.back() == '/' ? startDir : startDir + "/";
  return path.compare(0, dir.size(), dir) == 0 ? path.substr(dir.size()) : path;
}

}  // namespace

void MakeDirectories(Dialogue& d, const Configuration& config) {
  MakeOne(d, "Making Text Files Path..", config.text);
  MakeOne(d, "Making Menu Files Path..", config.menu);
  MakeOne(d, "Making Message Base Path..", config.msgBase);
  MakeOne(d, "Making Node Files Path..", config.nodes);
  MakeOne(d, "Making Nodelist Path..", config.nodelist);
  MakeOne(d, "Making User Info Path..", config.userInfo);
  d.Line();
}

void MakeEmptySystemFiles(Dialogue& d, const std::string& startDir, const Configuration& config) {
  // Directories missing from the configuration fall back to the start directory.
  NewSystemDirs dirs{startDir, startDir, startDir};
  if (config.msgBase) dirs.msgBase = config.msgBase->host;
  if (config.nodes) dirs.nodes = config.nodes->host;
  int made = 0;
  for (const NewSystemFile& f : NewSystemFiles(dirs, config.haveExt ? config.nodeCount : 1)) {
    // Without a usable VCONFIG.BBS the node file would have no place.
    if (!config.nodes && BaseName(f.path) == kNodeStatusFile) continue;
    try {
      if (CreateFileIfMissing(f.path, f.bytes.data(), f.bytes.size())) {
        // Only a file really created raises made, so the heading appears once and later names are
        // indented below it.
        d.Line((made++ == 0 ? "Making files of an empty system.. " : "                                  ") +
               Shown(startDir, f.path));
      }
    } catch (const DosError& e) {
      d.Line("Can't make " + f.path + " (" + std::string(DosErrorText(e.code())) + ").");
    }
  }
  if (made == 0) d.Line("The files of the system are all there already.");
}

}  // namespace vntx::install
