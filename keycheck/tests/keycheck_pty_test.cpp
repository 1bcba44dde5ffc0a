// KEYCHECK on a pseudo-terminal whose other end is played here, with
// libvterm as the screen: a kitty-protocol terminal (modifier keys alone,
// key releases, Ctrl-C) and a Latin-1 terminal.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <string>

namespace vntx {
namespace {

class PtyTerminal {
 public:
  PtyTerminal(const std::string& term, const std::string& lang, bool kitty, bool utf8 = true)
      : kitty_(kitty) {
    vt_ = vterm_new(25, 80);
    vterm_set_utf8(vt_, utf8 ? 1 : 0);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
    struct winsize ws {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      setenv("TERM", term.c_str(), 1);
      setenv("LANG", lang.c_str(), 1);
      unsetenv("LC_ALL");
      unsetenv("LC_CTYPE");
      std::string bin = std::string(VNTX_BIN_DIR) + "/KEYCHECK";
      execl(bin.c_str(), "KEYCHECK", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~PtyTerminal() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    vterm_free(vt_);
  }
  void Send(const std::string& s) {
    ssize_t n = write(master_, s.data(), s.size());
    (void)n;
  }
  // Reads output for up to ms, answering the queries a kitty terminal would.
  void Pump(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      struct pollfd p {master_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      char buf[8192];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return;
      std::string chunk(buf, static_cast<std::size_t>(n));
      all_ += chunk;
      vterm_input_write(vt_, buf, static_cast<std::size_t>(n));
      if (chunk.find("\x1b[?u") != std::string::npos) {
        Send(kitty_ ? "\x1b[?0u\x1b[?62;22c" : "\x1b[?62;22c");
      }
    }
  }
  bool WaitFor(const std::string& text, int ms = 15000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      Pump(50);
      if (Text().find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::string Text() const {
    std::string out;
    for (int r = 0; r < 25; ++r) {
      for (int c = 0; c < 80; ++c) {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
        char32_t u = cell.chars[0] ? cell.chars[0] : U' ';
        if (u < 0x80) out += static_cast<char>(u);
        else if (u < 0x800) {
          out += static_cast<char>(0xC0 | (u >> 6));
          out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
          out += static_cast<char>(0xE0 | (u >> 12));
          out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
          out += static_cast<char>(0x80 | (u & 0x3F));
        }
      }
      out += '\n';
    }
    return out;
  }
  int WaitExit(int ms = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      Pump(20);
      int st;
      if (waitpid(pid_, &st, WNOHANG) == pid_) {
        exited_ = true;
        Pump(50);
        return st;
      }
    }
    return -1;
  }
  const std::string& Output() const { return all_; }

 private:
  bool kitty_;
  VTerm* vt_;
  VTermScreen* screen_;
  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  std::string all_;
};

TEST(KeycheckPty, KittyProtocolGivesModifierStateAndExactKeys) {
  PtyTerminal t("xterm-kitty", "C.UTF-8", true);
  ASSERT_TRUE(t.WaitFor("kitty keys on")) << t.Text();
  EXPECT_NE(t.Output().find("\x1b[>31u"), std::string::npos);
  t.Send("\x1b[57441;2u");  // left Shift pressed alone
  EXPECT_TRUE(t.WaitFor("Held now : Shift ")) << t.Text();
  t.Send("\x1b[97;2;65u");  // Shift-a with its text
  EXPECT_TRUE(t.WaitFor("Last key : 0041h")) << t.Text();
  t.Send("\x1b[97;2:3u\x1b[57441;1:3u");  // both released
  EXPECT_TRUE(t.WaitFor("Held now : none")) << t.Text();
  t.Send("\x1b[57442;5u\x1b[57443;7u");  // Ctrl and Alt held
  EXPECT_TRUE(t.WaitFor("Held now : Ctrl Alt")) << t.Text();
  t.Send("\x1b[120;7u");  // Ctrl-Alt-X
  EXPECT_TRUE(t.WaitFor("Last key : 2D00h  Alt-X                Ctrl Alt")) << t.Text();
  t.Send("\x1b[57442;1:3u\x1b[57443;1:3u\x1b[27u");  // releases, then Esc at once
  EXPECT_TRUE(t.WaitFor("Last key : 001Bh  Esc")) << t.Text();
  // Ctrl-C still ends the program, and the keyboard mode is popped.
  t.Send("\x1b[99;5u");
  int st = t.WaitExit();
  ASSERT_TRUE(WIFSIGNALED(st)) << st;
  EXPECT_EQ(WTERMSIG(st), SIGINT);
  EXPECT_NE(t.Output().rfind("\x1b[<u"), std::string::npos);
  EXPECT_GT(t.Output().rfind("\x1b[?1049l"), t.Output().rfind("\x1b[>31u"));
}

TEST(KeycheckPty, LegacyTerminalWithoutKittyReply) {
  PtyTerminal t("xterm-256color", "C.UTF-8", false);
  ASSERT_TRUE(t.WaitFor("kitty keys off")) << t.Text();
  t.Send("\x1b[1;2R");  // Shift-F3 (not a cursor report: none was asked)
  EXPECT_TRUE(t.WaitFor("Last key : 5600h  Shift-F3")) << t.Text();
  EXPECT_TRUE(t.WaitFor("Held now : Shift")) << t.Text();  // for a moment
  EXPECT_TRUE(t.WaitFor("Held now : none", 5000)) << t.Text();
  t.Send("\x1b");
  EXPECT_TRUE(t.WaitFor("Last key : 001Bh  Esc")) << t.Text();
  t.Send("\x1b");
  t.Pump(100);
  t.Send("\x1b");
  int st = t.WaitExit();
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 0);
  EXPECT_EQ(t.Output().find("\x1b[>31u"), std::string::npos);
}

TEST(KeycheckPty, Latin1TerminalAndLinuxConsoleKeys) {
  PtyTerminal t("linux", "de_DE.ISO-8859-1", false, false);
  ASSERT_TRUE(t.WaitFor("charset Latin-1")) << t.Text();
  // TERM=linux on a pseudo-terminal: the keys are read the console's way,
  // but this is no console, and the header does not say it is one.
  EXPECT_EQ(t.Text().find("Linux console"), std::string::npos) << t.Text();
  t.Send("\x1b[[A");  // F1 the Linux console way
  EXPECT_TRUE(t.WaitFor("Last key : 3B00h  F1")) << t.Text();
  t.Send("\xE4");  // a Latin-1 a-umlaut
  EXPECT_TRUE(t.WaitFor("Last key : 0084h")) << t.Text();
  // Only 8-bit Latin-1 went out, never UTF-8 lead bytes.
  EXPECT_EQ(t.Output().find("\xC3"), std::string::npos);
}

// A character CP437 has no code for still gets its line, and a long
// sequence keeps every byte (Alt-F10's closing "~").
TEST(KeycheckPty, EveryKeyGetsAWholeLine) {
  PtyTerminal t("xterm-256color", "C.UTF-8", false);
  ASSERT_TRUE(t.WaitFor("kitty keys off")) << t.Text();
  t.Send("\xE2\x82\xAC");  // the euro sign
  EXPECT_TRUE(t.WaitFor("(not in CP437)")) << t.Text();
  EXPECT_TRUE(t.WaitFor("e2 82 ac")) << t.Text();
  t.Send("\x1b[21;3~");  // Alt-F10
  EXPECT_TRUE(t.WaitFor("Last key : 7100h")) << t.Text();
  EXPECT_TRUE(t.WaitFor("1b 5b 32 31 3b 33 7e")) << t.Text();
  EXPECT_TRUE(t.WaitFor("ESC [ 2 1 ; 3 ~")) << t.Text();
}

}  // namespace
}  // namespace vntx
