/*
 * Pins the sizes of the stored records at compile time, so a changed layout stops the build before
 * a test can run, and checks the node activity texts at run time.
 */
#include <gtest/gtest.h>

#include "records/areas.h"
#include "records/config.h"
#include "records/nodes.h"
#include "records/sysfiles.h"
#include "records/userbase.h"

namespace vntx {
namespace {

static_assert(sizeof(UserRecord::raw) == 158);
static_assert(sizeof(UserExtRecord::raw) == 684);
static_assert(sizeof(NameIndexEntry::raw) == 9);
static_assert(sizeof(LastReadRecord::raw) == 400);
static_assert(sizeof(MainConfig::raw) == 9711);
static_assert(sizeof(ExtConfig::raw) == 5788);
// The 200 message area entries must end exactly where the main record ends, with no bytes after
// them.
static_assert(MainConfig::kMsgAreasOffset + 200 * MsgAreaEntry::kSize == MainConfig::kSize);
static_assert(kBoardsFileSize == 14000);
static_assert(sizeof(MsgInfo::raw) == 406);
static_assert(sizeof(FileAreaRecord::raw) == 253);
static_assert(sizeof(LimitsRecord::raw) == 73);
static_assert(sizeof(ProtocolRecord::raw) == 641);
static_assert(sizeof(SysInfo::raw) == 168);
static_assert(sizeof(NodeStatusRecord::raw) == 76);
static_assert(sizeof(CallerRecord::raw) == 154);

TEST(NodeActivity, Texts) {
  EXPECT_EQ(NodeActivityText(0, 0), "Browsing");
  EXPECT_EQ(NodeActivityText(9, 0), "Filelist");
  // The second argument counts from zero and the text from one, so 2 shows as #3.
  EXPECT_EQ(NodeActivityText(10, 2), "Chat #3");
  // A code with no text gives "?" rather than a failure.
  EXPECT_EQ(NodeActivityText(11, 0), "?");
}

}  // namespace
}  // namespace vntx
