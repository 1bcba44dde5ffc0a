// The node manager as the sysop drives it, through the headless terminal:
// the node list on a 25-node system, S and D with their command files,
// the caller lists, the start-up failures and /R.
#include <gtest/gtest.h>

#include "common/console/tests/console_fixture.h"
#include "console/textutil.h"
#include "console/windows.h"
#include "nodemanager.h"
#include "nodesim_process.h"
#include "platform/clock.h"
#include "pause.h"
#include "platform/headless.h"
#include "records/nodes.h"

namespace vntx::nodemgr {
namespace {

using testing::SystemDir;

// Runs the whole program in the test process against a scratch system directory. Keys come from a
// script of steps, and results are read from the screen, from the files left behind and from the
// recorded pauses.
class AppTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // A blank screen to start with, so that the rows a test reads hold nothing from an earlier
    // test.
    TheScreen().Fill(1, 1, 80, 25, ' ', 0x07);
    // The clock stands at Saturday, 14 March 2026, 15:00; the caller-list test relies on this day
    // being "today".
    SetNowForTests(DateTime{2026, 3, 14, 15, 0, 0, 6});
    // A pause is kept as its seconds and the text of row 1 at that moment, such as "3 Can't load
    // editor...". This lets tests check both how long a message stands and what it says.
    SetPauseHookForTests([this](int s) { pauses_.push_back(std::to_string(s) + " " + Row(1)); });
  }
  // The pause hook holds `this`, so it has to be removed before the fixture goes away.
  void TearDown() override {
    SetNowForTests(std::nullopt);
    SetPauseHookForTests(nullptr);
    ConsoleTest::TearDown();
  }
  // Runs the program with the keys; `at` is called whenever the script
  // runs dry and may push more.
  int Run(const SystemDir& sys, std::vector<std::string> args = {}, std::string* failure = nullptr) {
    NodeManagerOptions o;
    o.args = std::move(args);
    o.systemDir = sys.path();
    o.currentDir = sys.path();
    o.shell = "/bin/true";
    std::string f;
    // A test that does not care about the failure text passes nothing, and the text lands in a
    // local string.
    int code = RunNodeManager(o, failure ? failure : &f);
    return code;
  }
  // Hands out one step each time the terminal has no key left, so a step sees the screen as it
  // stands after the keys of the step before it. Returning false after the last step says that no
  // more input will come. next_ is not reset here: a test that runs the program twice must set it
  // to 0 itself. The steps usually capture locals by reference, so Run has to be called while
  // those are still alive.
  void Steps(std::vector<std::function<void()>> steps) {
    steps_ = std::move(steps);
    term_->OnEmpty([this] {
      if (next_ >= steps_.size()) return false;
      steps_[next_++]();
      return true;
    });
  }
  std::string Row(int r) { return TheScreen().RowText(r); }
  std::uint8_t Attr(int col, int row) { return TheScreen().Get(col, row).attr; }

  std::vector<std::function<void()>> steps_;
  std::size_t next_ = 0;
  std::vector<std::string> pauses_;  // "seconds row-1-text"
};

// rows[i] is screen row i + 1 and the list starts on row 5, so node n is found in rows[n + 3]:
// node 1 in rows[4], node 19 in rows[22].
TEST_F(AppTest, NodeRowsShowEveryState) {
  SystemDir sys(25);
  std::vector<std::string> rows;
  Steps({[&] { term_->PushKey('n'); },
         [&] {
           for (int r = 1; r <= 25; ++r) rows.push_back(Row(r));
           term_->PushKey(key::kEsc);
         },
         [&] { term_->PushKey('e'); }});
  EXPECT_EQ(Run(sys), 0);
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0].substr(0, 24), "Up/Down, space to (un)ta");
  EXPECT_EQ(rows[2].substr(0, 8), "Nr.  Nam");
  EXPECT_EQ(rows[4].substr(0, 10), "*1   Down ");
  EXPECT_EQ(rows[5].substr(0, 22), " 2   Waiting for call ");
  // The record holds chat number 2, which the list shows as #3.
  EXPECT_EQ(rows[6], " 3   Ann Example                   Springfield              Chat #3   2400      ");
  // Flags 05h: waiting, and the user over it.
  EXPECT_EQ(rows[7].substr(0, 75), " 4   Bob Sample                    Shelbyville              Download  14400");
  // Row 23 is the last list row: rows 5 to 23 hold 19 nodes.
  EXPECT_EQ(rows[22].substr(0, 4), " 19 ");
  EXPECT_NE(rows[24].find("VNETMGR"), std::string::npos);
}

// The colours are checked inside the step, while the list is still on the screen. Row 5 is node 1,
// which is down, and row 7 is node 3, which has a user online.
TEST_F(AppTest, NodeRowColours) {
  SystemDir sys(25);
  Steps({[&] { term_->PushKey('N'); },
         [&] {
           EXPECT_EQ(Attr(1, 5), 0x07);   // selection mark
           EXPECT_EQ(Attr(6, 5), 0x0D);   // Down
           EXPECT_EQ(Attr(6, 7), 0x0D);   // name
           EXPECT_EQ(Attr(36, 7), 0x0B);  // location
           EXPECT_EQ(Attr(61, 7), 0x0A);  // activity
           EXPECT_EQ(Attr(71, 7), 0x0E);  // speed
           EXPECT_EQ(Attr(1, 25), 0x70);  // banner
           term_->PushKeys({key::kEsc, 'E'});
         }});
  Run(sys);
}

// Down, Space, Down tags node 2 and leaves the cursor on node 3. The first column shows "T" for a
// tagged node and "*" for the cursor.
TEST_F(AppTest, EndShowsTheLastPageAndTagsMark) {
  SystemDir sys(25);
  std::vector<std::string> after;
  Steps({[&] { term_->PushKeys({'N', key::kDown, key::kSpace, key::kDown}); },
         [&] {
           after = {Row(5), Row(6), Row(7)};
           term_->PushKey(key::kEnd);
         },
         [&] {
           after.push_back(Row(5));
           after.push_back(Row(23));
           term_->PushKeys({key::kHome, key::kEsc, 'E'});
         }});
  Run(sys);
  ASSERT_EQ(after.size(), 5u);
  EXPECT_EQ(after[0].substr(0, 3), " 1 ");
  EXPECT_EQ(after[1].substr(0, 3), "T2 ");
  EXPECT_EQ(after[2].substr(0, 3), "*3 ");
  // With 19 rows and 25 nodes the last page begins at 25 - 19 + 1 = 7.
  EXPECT_EQ(after[3].substr(0, 3), " 7 ");   // End: nodes 7..25 on rows 5..23
  EXPECT_EQ(after[4].substr(0, 3), "*25");
}

// The editor command is a shell line that writes TEMPMSG at once, standing in for a sysop who
// types. Its second line holds "/END/," and is missing from the block that is sent.
TEST_F(AppTest, SendMessageWithAScriptedEditor) {
  SystemDir sys(25, "printf 'Hello node\\nbad /END/, line\\n' > TEMPMSG");
  Steps({[&] { term_->PushKeys({'N', key::kDown, key::kDown, 's'}); },
         [&] { term_->PushKeys({key::kEsc, 'E'}); }});
  Run(sys);
  std::string block = "/MESSAGE,System Operator,0/\r\nHello node\r\n/END/\r\n";
  EXPECT_EQ(sys.dir().Read("NODES/TOLINE3"), block);
  // With nothing tagged, the message goes to the node under the cursor, here node 3, and not to
  // node 1.
  EXPECT_FALSE(vntx::testing::Exists(sys.dir() / "NODES/TOLINE1"));
  // The message file is removed after sending, so it cannot turn up in the next message.
  EXPECT_FALSE(vntx::testing::Exists(sys.dir() / "TEMPMSG"));
}

// The keys tag nodes 2 and 5 and pass over 3 and 4. Node 2 already has a command waiting, which
// must stay in front of the new block.
TEST_F(AppTest, SendMessageToTaggedNodesAppends) {
  SystemDir sys(25, "echo Hi > TEMPMSG");
  sys.dir().Write("NODES/TOLINE2", "earlier\r\n");
  Steps({[&] { term_->PushKeys({'N', key::kDown, ' ', key::kDown, key::kDown, key::kDown, ' ', 'S'}); },
         [&] { term_->PushKeys({key::kEsc, 'E'}); }});
  Run(sys);
  std::string block = "/MESSAGE,System Operator,0/\r\nHi\r\n/END/\r\n";
  EXPECT_EQ(sys.dir().Read("NODES/TOLINE2"), "earlier\r\n" + block);
  EXPECT_EQ(sys.dir().Read("NODES/TOLINE5"), block);
  EXPECT_FALSE(vntx::testing::Exists(sys.dir() / "NODES/TOLINE4"));
}

// Node 1 gets level 7 typed in. For node 2 the field is emptied and confirmed with Enter, which is
// sent as level 0. Lower and upper case keys are mixed to show that both work.
TEST_F(AppTest, DownWithLevelAndWithEmptyField) {
  SystemDir sys(25);
  sys.dir().Write("VNETMGR.CTL", "DownConfirm = ABCDEFGHIJKLMNOPQR\n");
  Steps({[&] { term_->PushKeys({'N', 'd', 'y'}); },
         [&] {
           term_->PushKey(key::kBackspace);
           term_->Type("7");
           term_->PushKey(key::kEnter);
         },
         [&] { term_->PushKeys({key::kDown, 'D', 'Y'}); },
         [&] {
           term_->PushKey(key::kBackspace);
           term_->PushKey(key::kEnter);
         },
         [&] { term_->PushKeys({key::kEsc, 'E'}); }});
  Run(sys);
  EXPECT_EQ(sys.dir().Read("NODES/TOLINE1"), "/DOWN 7\r\nABCDEFGHIJKLMNOPQR\r\n");
  EXPECT_EQ(sys.dir().Read("NODES/TOLINE2"), "/DOWN 0\r\nABCDEFGHIJKLMNOPQR\r\n");
}

// There is no VNETMGR.CTL, so downConfirm is empty. The script holds no "y", because D refuses
// before it asks anything; the message stands for 3 seconds and must name the missing setting.
TEST_F(AppTest, DownWithoutConfirmationLineWritesNothing) {
  SystemDir sys(25);
  Steps({[&] { term_->PushKeys({'N', 'D', key::kEsc, 'E'}); }});
  Run(sys);
  ASSERT_EQ(pauses_.size(), 1u);
  EXPECT_NE(pauses_[0].find("DownConfirm"), std::string::npos) << pauses_[0];
  EXPECT_EQ(pauses_[0][0], '3');
  EXPECT_FALSE(vntx::testing::Exists(sys.dir() / "NODES/TOLINE1"));
}

// VUSERON.BBS exists but holds no record, so the list has no node to act on. The confirmation line
// and an address for node 1 are both set, so a missing setting cannot be the reason that nothing
// happens.
TEST_F(AppTest, EmptyStatusFileLeavesCommandsWithoutEffect) {
  SystemDir sys(0, "echo Hi > TEMPMSG");
  sys.dir().Write("VNETMGR.CTL", "DownConfirm = X\nNode 1 = 127.0.0.1:1\n");
  Steps({[&] { term_->PushKeys({'N', 'S', 'D', 'R', 'B', key::kDown, key::kEnd, ' '}); },
         [&] { term_->PushKeys({key::kEsc, 'E'}); }});
  EXPECT_EQ(Run(sys), 0);
  EXPECT_FALSE(vntx::testing::Exists(sys.dir() / "NODES/TOLINE1"));
  EXPECT_FALSE(vntx::testing::Exists(sys.dir() / "TEMPMSG"));
}

// The status file has 120 records, above kMaxNodes, and End must stop at node 100 on the bottom
// list row.
TEST_F(AppTest, MoreThanAHundredRecordsShowTheFirstHundred) {
  SystemDir sys(120);
  std::string last;
  Steps({[&] { term_->PushKeys({'N', key::kEnd}); },
         [&] {
           last = Row(23);
           term_->PushKeys({key::kEsc, 'E'});
         }});
  Run(sys);
  EXPECT_EQ(last.substr(0, 4), "*100");
}

// One remote node is configured for both runs, so the hint on row 2 depends on /r alone: it is
// there without the switch and gone with it.
TEST_F(AppTest, RemoteRowAndKeysOnlyWithNodesAndWithoutR) {
  SystemDir sys(25);
  sys.dir().Write("VNETMGR.CTL", "Node 3 = 127.0.0.1:1\n");
  for (bool withR : {false, true}) {
    std::string row2;
    // Steps does not rewind the counter, so without this the second run would find its script
    // already used up.
    next_ = 0;
    Steps({[&] { term_->PushKey('N'); },
           [&] {
             row2 = Row(2);
             term_->PushKeys({key::kEsc, 'E'});
           }});
    Run(sys, withR ? std::vector<std::string>{"/r"} : std::vector<std::string>{});
    if (withR) EXPECT_EQ(row2.find("R to use remote"), std::string::npos) << row2;
    else EXPECT_EQ(row2.substr(0, 15), "R to use remote") << row2;
  }
}

// The simulated node starts first because its port goes into VNETMGR.CTL.
TEST_F(AppTest, TakeOverFromTheListRestoresIt) {
  testing::NodeSim node(3);
  SystemDir sys(25);
  sys.dir().Write("VNETMGR.CTL", "Node 3 = 127.0.0.1:" + std::to_string(node.port()) + "\n");
  std::string during, after;
  Steps({[&] { term_->PushKeys({'N', key::kDown, key::kDown, 'r'}); },
         [&] {}, [&] {}, [&] {},
         [&] {
           // The result is not looked at here; the check on `during` fails the test if the text
           // never appeared.
           testing::WaitUntil([&] { return TheScreen().Text().find("Vantorix node 3") != std::string::npos; }, 3000);
         },
         [&] {
           during = Row(1);
           // Ctrl+Alt+X ends the take-over, and the node list must come back with the cursor still
           // on node 3.
           term_->PushKey(key::AltChar('x'), kbflag::kCtrl | kbflag::kAlt);
         },
         [&] {
           after = Row(7);
           term_->PushKeys({key::kEsc, 'E'});
         }});
  Run(sys);
  EXPECT_NE(during.find("Vantorix node 3"), std::string::npos) << during;
  EXPECT_EQ(after.substr(0, 16), "*3   Ann Example");
}

// CALLERS.BBS records, oldest first.
std::string Callers(std::vector<std::tuple<std::string, std::string, unsigned>> calls) {
  std::string out;
  int line = 1;
  for (auto& [name, date, speed] : calls) {
    CallerRecord r;
    r.SetCallerName(name);
    r.SetCallerCity("Town");
    r.SetCallDate(date);
    r.SetLogonTime("10:00");
    r.SetLogoffTime("10:30");
    r.SetCallerSpeed(static_cast<std::uint16_t>(speed));
    // Lines are numbered 1, 2, 3 in the order of the calls. The field is one byte, so more than
    // 255 calls would wrap.
    r.SetCallerLine(static_cast<std::uint8_t>(line++));
    out += SystemDir::Raw(r);
  }
  return out;
}

// The list runs from newest to oldest, so the second caller of the day stands above the first.
TEST_F(AppTest, TodayCallersIn2026) {
  SystemDir sys(3);
  sys.dir().Write("CALLERS.BBS", Callers({{"Old Caller", "03-13-26", 2400},
                                          {"First Today", "03-14-26", 0},
                                          {"Second Today", "03-14-26", 2400}}));
  std::vector<std::string> rows;
  Steps({[&] { term_->PushKey('T'); },
         [&] {
           for (int r = 1; r <= 25; ++r) rows.push_back(Row(r));
           term_->PushKeys({' ', 'E'});
         }});
  Run(sys);
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0].substr(0, 25), "Press any key to continue");
  EXPECT_EQ(rows[6].substr(0, 12), "Second Today");
  EXPECT_EQ(rows[6].substr(57, 11), "10:00 10:30");
  EXPECT_EQ(rows[7].substr(0, 11), "First Today");
  EXPECT_EQ(rows[8].substr(0, 10), "          ");  // yesterday's caller is not today's
  // Speed 0 counts as Local. One call of each kind gives 50.0% twice; had yesterday's 2400 call
  // been counted, 2400 would show two of three, 66.7%.
  EXPECT_NE(rows[23].find("Local: 50.0%  2400: 50.0%"), std::string::npos) << rows[23];
}

// None of the 20 calls is from today, which shows that L does not look at the date. The newest 15
// are callers 20 down to 6, on rows 7 to 21.
TEST_F(AppTest, Last15CallersPageAndStatistics) {
  SystemDir sys(3);
  std::vector<std::tuple<std::string, std::string, unsigned>> calls;
  for (int i = 1; i <= 20; ++i) calls.emplace_back("Caller " + std::to_string(i), "01-02-99", 14400);
  sys.dir().Write("CALLERS.BBS", Callers(calls));
  std::vector<std::string> rows;
  Steps({[&] { term_->PushKey('L'); },
         [&] {
           for (int r = 1; r <= 25; ++r) rows.push_back(Row(r));
           term_->PushKey('E');
         }});
  Run(sys);
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[6].substr(0, 9), "Caller 20");
  // The space after the 6 rules out a longer number such as 60.
  EXPECT_EQ(rows[20].substr(0, 9), "Caller 6 ");  // the 15th, row 21
  EXPECT_NE(rows[23].find("14400: 100.0%"), std::string::npos) << rows[23];
}

// The file is present but empty. L and T each give the same message for 2 seconds, and PadRight is
// needed because the hook keeps the full 80-column row.
TEST_F(AppTest, NoCallersFile) {
  SystemDir sys(3);
  sys.dir().Write("CALLERS.BBS", "");
  Steps({[&] { term_->PushKeys({'L', 'T', ' ', 'E'}); }});
  Run(sys);
  ASSERT_EQ(pauses_.size(), 2u);
  for (const auto& p : pauses_) EXPECT_EQ(p, "2 " + PadRight("There are no callers today", ' ', 80));
}

// Each case damages a fresh system directory before the start. No keys are scripted, since the
// program has to give up with code 1 by itself, leaving the message both in `failure` and on row
// 1.
TEST_F(AppTest, StartFailures) {
  struct Case {
    const char* what;
    std::function<void(SystemDir&)> spoil;
    std::string message;
  };
  const Case cases[] = {
      {"no VCONFIG.BBS", [](SystemDir& s) { std::filesystem::remove(s.dir() / "VCONFIG.BBS"); },
       "Can't find VCONFIG.BBS"},
      {"short VCONFIG.BBS", [](SystemDir& s) { s.dir().Write("VCONFIG.BBS", "x"); }, "Can't read VCONFIG.BBS"},
      {"no VUSERON.BBS", [](SystemDir& s) { std::filesystem::remove(s.dir() / "NODES/VUSERON.BBS"); },
       "Can't open "},
  };
  for (const auto& c : cases) {
    SystemDir sys(3);
    c.spoil(sys);
    std::string failure;
    EXPECT_EQ(Run(sys, {}, &failure), 1) << c.what;
    EXPECT_EQ(failure.substr(0, c.message.size()), c.message) << c.what;
    EXPECT_EQ(Row(1).substr(0, c.message.size()), c.message) << c.what;
    EXPECT_EQ(Attr(1, 1), 0x0F);
  }
}

// rows[0] is screen row 3, so the example command is on row 7 and the prompt on row 10. Enter on
// an empty field must not be accepted as a command, so the second step still finds the question
// open.
TEST_F(AppTest, MissingEditorSettingAsksOnce) {
  SystemDir sys(3);
  std::filesystem::remove(sys.dir() / "VNETMGR.CFG");
  std::vector<std::string> rows;
  Steps({[&] {
           for (int r = 3; r <= 10; ++r) rows.push_back(Row(r));
           term_->PushKey(key::kEnter);  // empty: asked again
         },
         [&] {
           term_->Type("nano TEMPMSG");
           term_->PushKey(key::kEnter);
         },
         [&] { term_->PushKey('E'); }});
  Run(sys);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].substr(0, 22), "VNETMGR.CFG not found!");
  EXPECT_EQ(rows[4].substr(0, 28), "C:\\UTILS\\QEDIT\\Q.EXE TEMPMSG");
  EXPECT_EQ(rows[7].substr(0, 13), "Editor cmd : ");
  std::string cfg = sys.dir().Read("VNETMGR.CFG");
  ASSERT_EQ(cfg.size(), 128u);
  // 0Ch is the length byte: "nano TEMPMSG" has 12 characters.
  EXPECT_EQ(cfg.substr(0, 13), "\x0Cnano TEMPMSG");
}

}  // namespace
}  // namespace vntx::nodemgr

namespace vntx::nodemgr {
namespace {

// The first command cannot be started at all; the second runs and succeeds but leaves no TEMPMSG.
// Both must end in a 3-second message and no command file.
TEST_F(AppTest, EditorAndTempmsgFailures) {
  struct Case {
    const char* what;
    std::string editor;
    std::string message;
  };
  const Case cases[] = {
      {"editor missing", "/no/such/editor TEMPMSG", "Can't load editor. Please exit VNETMGR and delete VNETMGR.CFG"},
      {"editor wrote nothing", "true", "Can't read MSGTEMP, please check your editor command line"},
  };
  for (const auto& c : cases) {
    SystemDir sys(3, c.editor);
    // Both cases share one fixture, so the recorded pauses and the step counter start afresh for
    // each.
    pauses_.clear();
    next_ = 0;
    Steps({[&] { term_->PushKeys({'N', 'S', key::kEsc, 'E'}); }});
    Run(sys);
    ASSERT_EQ(pauses_.size(), 1u) << c.what;
    EXPECT_EQ(pauses_[0], "3 " + PadRight(c.message, ' ', 80)) << c.what;
    EXPECT_FALSE(vntx::testing::Exists(sys.dir() / "NODES/TOLINE1")) << c.what;
  }
}

}  // namespace
}  // namespace vntx::nodemgr
