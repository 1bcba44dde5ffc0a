// VNETMGR in a real terminal (tmux): the node list, /R, a start that fails,
// the caller list in 2026 and a take-over of nodesim with keys typed on the
// terminal.
#include <gtest/gtest.h>

#include "nodesim_process.h"
#include "tests/support/tmux.h"

namespace vntx::nodemgr {
namespace {

using testing::NodeSim;
using testing::SystemDir;
using vntx::testing::ShellQuote;
using vntx::testing::TmuxSession;

// Runs the built VNETMGR program in a tmux pane, sends it keys and reads back the pane's text. The
// shell line built here fixes the clock at 2026-03-14 15:00 and prints the exit status, which the
// tests await as their last step. Each test prepares its own SystemDir first, because the program
// reads its control and data files from there. Program and test run side by side, so a test waits
// for a screen text or a file's content before it sends keys that depend on it.
std::string Command(const SystemDir& sys, const std::string& args = "") {
  return "VNTX=" + ShellQuote(sys.path()) + " VNTX_NOW='2026-03-14 15:00' VNTX_SOUND=off " +
         std::string(VNTX_BIN_DIR) + "/VNETMGR " + args + "; echo \"exit=$?\"; sleep 60";  // the pane outlives a quick exit
}

// Esc alone (a key after it too soon would make an Alt key), then Exit.
void ExitFromList(const TmuxSession& t) {
  t.Keys("Escape");
  // A failed ASSERT leaves only this helper, not the calling test, which then goes on to its own
  // wait for the exit status.
  ASSERT_TRUE(t.WaitFor("The nodemanager options")) << t.Screen();
  t.Keys("e");
}

class TmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so the bodies may take tmux for
    // granted.
    if (!vntx::testing::HaveTmux()) GTEST_SKIP() << "no tmux";
  }
};

TEST_F(TmuxTest, NodeListEndAndExit) {
  SystemDir sys(25);
  TmuxSession t(Command(sys), 80, 25, sys.path());
  ASSERT_TRUE(t.WaitFor("Node manager")) << t.Screen();
  t.Keys("n");
  ASSERT_TRUE(t.WaitFor("Up/Down, space to (un)tag")) << t.Screen();
  EXPECT_TRUE(t.WaitFor(" 3   Ann Example")) << t.Screen();
  EXPECT_NE(t.Screen().find("Chat #3"), std::string::npos);
  t.Keys("End");
  // The star marks the selected node, so End has reached the last of the 25.
  ASSERT_TRUE(t.WaitFor("*25")) << t.Screen();
  std::string s = t.Screen();
  EXPECT_NE(s.find("\n 7 "), std::string::npos) << s;
  ExitFromList(t);
  EXPECT_TRUE(t.WaitFor("exit=0")) << t.Screen();
}

TEST_F(TmuxTest, NodeListRedrawsAfterFiveSecondsWithoutKeys) {
  SystemDir sys(5);
  TmuxSession t(Command(sys), 80, 25, sys.path());
  ASSERT_TRUE(t.WaitFor("Node manager")) << t.Screen();
  t.Keys("n");
  ASSERT_TRUE(t.WaitFor(" 5   Waiting for call")) << t.Screen();
  // Node 5 takes a caller; nobody touches a key.
  NodeStatusRecord r;
  r.SetNodeFlags(NodeStatusRecord::kUserOnline);
  r.SetOnlineName("Dana Later");
  std::string all = sys.dir().Read("NODES/VUSERON.BBS");
  // Records are 76 bytes long and node 5 is the fifth, so it starts at 4 * 76 = 304. Replacing
  // just that span leaves the other nodes' records as they were.
  all.replace(4 * 76, 76, SystemDir::Raw(r));
  sys.dir().Write("NODES/VUSERON.BBS", all);
  // The time limit must exceed the five idle seconds before the redraw; no key is sent that could
  // cause one earlier.
  EXPECT_TRUE(t.WaitFor(" 5   Dana Later", 8000)) << t.Screen();
  ExitFromList(t);
  EXPECT_TRUE(t.WaitFor("exit=0")) << t.Screen();
}

TEST_F(TmuxTest, SlashRLeavesRemoteOut) {
  SystemDir sys(5);
  // The entry matters: with a node configured, the missing R hint can only come from /R. The
  // address itself is not called here.
  sys.dir().Write("VNETMGR.CTL", "Node 1 = 127.0.0.1:1\n");
  TmuxSession t(Command(sys, "/R"), 80, 25, sys.path());
  ASSERT_TRUE(t.WaitFor("Node manager")) << t.Screen();
  t.Keys("n");
  ASSERT_TRUE(t.WaitFor("Up/Down")) << t.Screen();
  EXPECT_EQ(t.Screen().find("R to use remote"), std::string::npos);
  ExitFromList(t);
  EXPECT_TRUE(t.WaitFor("exit=0")) << t.Screen();
}

TEST_F(TmuxTest, FailedStartIsReadableAfterwardsAndExitsOne) {
  SystemDir sys(5);
  std::filesystem::remove(sys.dir() / "NODES/VUSERON.BBS");
  TmuxSession t(Command(sys), 80, 25, sys.path());
  ASSERT_TRUE(t.WaitFor("exit=1")) << t.Screen();
  // The message joins the host directory to the DOS form of the name, hence a slash and a
  // backslash in one path.
  EXPECT_NE(t.Screen().find("Can't open " + sys.dir().path() + "/NODES\\VUSERON.BBS"), std::string::npos)
      << t.Screen();
}

TEST_F(TmuxTest, TakeOverTypesOnTheNodeAndCtrlAltXReturns) {
  // The node starts first because its port goes into VNETMGR.CTL, which must be written before the
  // program starts.
  NodeSim node(2);
  SystemDir sys(5);
  sys.dir().Write("VNETMGR.CTL", "Node 2 = 127.0.0.1:" + std::to_string(node.port()) + "\n");
  TmuxSession t(Command(sys), 80, 25, sys.path());
  ASSERT_TRUE(t.WaitFor("Node manager")) << t.Screen();
  t.Keys("n");
  ASSERT_TRUE(t.WaitFor("R to use remote computer")) << t.Screen();
  t.Keys("Down r");
  ASSERT_TRUE(t.WaitFor("Vantorix node 2")) << t.Screen();
  // Literal sends the characters as they are, while Keys takes tmux key names such as F1 or C-c.
  t.Literal("az");
  t.Keys("F1 C-c");
  EXPECT_TRUE(t.WaitFor("az")) << t.Screen();
  // Ctrl-C is the last key sent. Once it is logged, the log read next holds the whole sequence.
  EXPECT_TRUE(node.LogHas("KEY 2E03"));
  std::string log = node.Log();
  // The shift word goes out ahead of the key it belongs to: 04 is Ctrl, and 20 is a lock bit.
  EXPECT_NE(log.find("KEY 1E61\nKEY 2C7A\nKEY 3B00\nSHIFT 0024\nKEY 2E03\n"), std::string::npos) << log;
  t.Keys("C-M-x");
  // The node list is back, so the take-over ended without ending the program.
  ASSERT_TRUE(t.WaitFor("Waiting for call")) << t.Screen();
  EXPECT_TRUE(testing::WaitUntil([&] { return node.Count("CLOSED") == 2; }));
  ExitFromList(t);
  EXPECT_TRUE(t.WaitFor("exit=0")) << t.Screen();
}

TEST_F(TmuxTest, TodayCallersIn2026) {
  SystemDir sys(3);
  CallerRecord r;
  r.SetCallerName("Carol Today");
  r.SetCallerCity("Ogdenville");
  // The date matches the fixed clock, so the two-digit year 26 has to be taken as 2026 for the
  // caller to count as today's.
  r.SetCallDate("03-14-26");
  r.SetLogonTime("14:00");
  r.SetLogoffTime("14:20");
  r.SetCallerSpeed(9600);
  r.SetCallerLine(2);
  sys.dir().Write("CALLERS.BBS", SystemDir::Raw(r));
  TmuxSession t(Command(sys), 80, 25, sys.path());
  ASSERT_TRUE(t.WaitFor("Node manager")) << t.Screen();
  t.Keys("t");
  ASSERT_TRUE(t.WaitFor("Carol Today")) << t.Screen();
  // With one caller in the file, his speed makes up the full 100 percent.
  EXPECT_TRUE(t.WaitFor("9600: 100.0%")) << t.Screen();
  EXPECT_NE(t.Screen().find("14:00 14:20 9600"), std::string::npos);
  t.Keys("Space");
  ASSERT_TRUE(t.WaitFor("Show callers today")) << t.Screen();
  t.Keys("e");
  EXPECT_TRUE(t.WaitFor("exit=0")) << t.Screen();
}

TEST_F(TmuxTest, TaggedMessageAndDownCommands) {
  // The second argument is a shell command that writes the message text to TEMPMSG. It ends the
  // line with LF alone, while the block expected below has CR LF.
  SystemDir sys(25, "printf 'Line one\\n' > TEMPMSG");
  sys.dir().Write("VNETMGR.CTL", "DownConfirm = ABCDEFGHIJKLMNOPQR\n");
  TmuxSession t(Command(sys), 80, 25, sys.path());
  ASSERT_TRUE(t.WaitFor("Node manager")) << t.Screen();
  t.Keys("n");
  ASSERT_TRUE(t.WaitFor("Up/Down")) << t.Screen();
  // Space does not move the selection: from node 1, Down tags node 2 and two more Downs tag node
  // 4.
  t.Keys("Down Space Down Down Space");
  ASSERT_TRUE(t.WaitFor("T4")) << t.Screen();
  t.Keys("s");
  std::string block = "/MESSAGE,System Operator,0/\r\nLine one\r\n/END/\r\n";
  // Node 4's file is polled and node 2's is then read at once, which relies on the tagged nodes
  // being written in ascending order.
  ASSERT_TRUE(testing::WaitUntil([&] { return sys.dir().Read("NODES/TOLINE4") == block; })) << t.Screen();
  EXPECT_EQ(sys.dir().Read("NODES/TOLINE2"), block);
  t.Keys("d");
  ASSERT_TRUE(t.WaitFor("Press Y to force")) << t.Screen();
  t.Keys("y");
  ASSERT_TRUE(t.WaitFor("Enter the exit errorlevel")) << t.Screen();
  // BSpace clears the character already in the field, so the errorlevel becomes 7 and not a longer
  // number.
  t.Keys("BSpace 7 Enter");
  ASSERT_TRUE(testing::WaitUntil([&] {
    // The command is appended after the message, which must still be there.
    return sys.dir().Read("NODES/TOLINE4") == block + "/DOWN 7\r\nABCDEFGHIJKLMNOPQR\r\n";
  })) << t.Screen();
  // Untag both; the selected node alone, with the field left empty.
  t.Keys("Space Up Up Space");
  ASSERT_TRUE(t.WaitForGone("T2")) << t.Screen();
  t.Keys("d");
  ASSERT_TRUE(t.WaitFor("Press Y to force")) << t.Screen();
  t.Keys("y");
  ASSERT_TRUE(t.WaitFor("Enter the exit errorlevel")) << t.Screen();
  t.Keys("BSpace Enter");
  // Only node 2 gets the second command, and the empty field counts as errorlevel 0.
  ASSERT_TRUE(testing::WaitUntil([&] {
    return sys.dir().Read("NODES/TOLINE2") ==
           block + "/DOWN 7\r\nABCDEFGHIJKLMNOPQR\r\n/DOWN 0\r\nABCDEFGHIJKLMNOPQR\r\n";
  })) << sys.dir().Read("NODES/TOLINE2");
  // The selection passed over node 3 without tagging it, so nothing may be written for it.
  EXPECT_FALSE(vntx::testing::Exists(sys.dir() / "NODES/TOLINE3"));
  ExitFromList(t);
  EXPECT_TRUE(t.WaitFor("exit=0")) << t.Screen();
}

TEST_F(TmuxTest, RebootRefusedAndNobodyListening) {
  NodeSim node(1, {"--reboot", "ignore"});
  SystemDir sys(3);
  sys.dir().Write("VNETMGR.CTL", "Node 1 = 127.0.0.1:" + std::to_string(node.port()) + "\n");
  TmuxSession t(Command(sys), 80, 25, sys.path());
  ASSERT_TRUE(t.WaitFor("Node manager")) << t.Screen();
  t.Keys("n");
  ASSERT_TRUE(t.WaitFor("B to boot remote PC")) << t.Screen();
  t.Keys("b");
  ASSERT_TRUE(t.WaitFor("Boot node # 1")) << t.Screen();
  t.Keys("y");
  ASSERT_TRUE(t.WaitFor(" Remote computer not booted!")) << t.Screen();
  EXPECT_TRUE(node.LogHas("REBOOT"));
  t.Keys("Space");
  // The box must be gone before the next keys, or it would swallow Down as the key that closes it.
  ASSERT_TRUE(t.WaitForGone("not booted")) << t.Screen();
  t.Keys("Down r");  // node 2 has no entry
  ASSERT_TRUE(t.WaitFor(" Remote computer not listening !")) << t.Screen();
  t.Keys("Space");
  ASSERT_TRUE(t.WaitForGone("not listening")) << t.Screen();
  ExitFromList(t);
  EXPECT_TRUE(t.WaitFor("exit=0")) << t.Screen();
}

}  // namespace
}  // namespace vntx::nodemgr
