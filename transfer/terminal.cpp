#include "transfer/terminal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/doserror.h"

namespace vntx::transfer {
namespace {

// Code-page 437 80h-FFh as Unicode code points.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

void AppendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void AppendCp437(std::string& out, char ch) {
  auto c = static_cast<unsigned char>(ch);
  if (c < 0x20 || c == 0x7F) out += '?';  // nothing from a caller may steer the terminal
  else if (c < 0x80) out += static_cast<char>(c);
  else AppendUtf8(out, kCp437High[c - 0x80]);
}

// PC colour numbers to ANSI colour numbers.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string Sgr(std::uint8_t attr) {
  int fg = attr & 15, bg = (attr >> 4) & 7;
  std::string s = "\x1b[0;";
  s += std::to_string(fg >= 8 ? 90 + kAnsi[fg - 8] : 30 + kAnsi[fg]);
  s += ";" + std::to_string(40 + kAnsi[bg]);
  if (attr & 0x80) s += ";5";
  return s + "m";
}

class TerminalConsole final : public LocalConsole, public StatusScreen {
 public:
  explicit TerminalConsole(int fd) : fd_(fd) {
    if (tcgetattr(fd_, &saved_) == 0) {
      haveSaved_ = true;
      termios raw = saved_;
      raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
      raw.c_cc[VMIN] = 0;
      raw.c_cc[VTIME] = 0;
      tcsetattr(fd_, TCSANOW, &raw);
    }
    Instance() = this;
    SetRuntimeErrorHook([] {
      if (Instance()) Instance()->Restore();
    });
  }
  ~TerminalConsole() override {
    Restore();
    Instance() = nullptr;
    close(fd_);
  }

  StatusScreen& screen() override { return *this; }
  KeyPoll keys() override {
    return [this]() { return NextKey(); };
  }

  void Put(int col, int row, std::uint8_t attr, std::string_view text) override {
    mirror_.Put(col, row, attr, text);
    out_ += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H" + Sgr(attr);
    for (char c : text) {
      if (col++ > CellScreen::kCols) break;
      AppendCp437(out_, c);
    }
  }

  void ScrollUp(int left, int top, int right, int bottom, std::uint8_t attr) override {
    mirror_.ScrollUp(left, top, right, bottom, attr);
    for (int r = top; r <= bottom; ++r) {
      out_ += "\x1b[" + std::to_string(r) + ";" + std::to_string(left) + "H";
      int lastAttr = -1;
      for (int c = left; c <= right; ++c) {
        const auto& cell = mirror_.At(c, r);
        if (cell.attr != lastAttr) out_ += Sgr(cell.attr);
        lastAttr = cell.attr;
        AppendCp437(out_, cell.ch);
      }
    }
  }

  void Clear(std::uint8_t attr) override {
    mirror_.Clear(attr);
    out_ += Sgr(attr) + "\x1b[2J\x1b[H";
    Flush();
  }

  void Line(std::string_view text) override {
    out_ += "\x1b[0m\x1b[22;1H";
    for (char c : text) AppendCp437(out_, c);
    out_ += "\r\n";
    Flush();
  }

  void Flush() override {
    out_ += "\x1b[0m\x1b[25;1H";
    std::size_t done = 0;
    while (done < out_.size()) {
      ssize_t w = write(fd_, out_.data() + done, out_.size() - done);
      if (w <= 0) break;
      done += static_cast<std::size_t>(w);
    }
    out_.clear();
  }

 private:
  static TerminalConsole*& Instance() {
    static TerminalConsole* instance = nullptr;
    return instance;
  }

  void Restore() {
    if (haveSaved_) tcsetattr(fd_, TCSANOW, &saved_);
    haveSaved_ = false;
  }

  // ESC alone is 27; ESC h (how terminals send Alt-H) is 0x2300; other
  // escape sequences (cursor keys and the like) are read and dropped.
  std::optional<std::uint16_t> NextKey() {
    std::uint8_t buf[64];
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n > 0) pending_.append(reinterpret_cast<char*>(buf), static_cast<std::size_t>(n));
    while (!pending_.empty()) {
      auto c = static_cast<unsigned char>(pending_[0]);
      if (c != 27) {
        pending_.erase(0, 1);
        return c;
      }
      if (pending_.size() == 1) {
        pending_.clear();
        return kKeyEsc;
      }
      auto next = static_cast<unsigned char>(pending_[1]);
      if (next == 'h' || next == 'H') {
        pending_.erase(0, 2);
        return kKeyAltH;
      }
      if (next == '[' || next == 'O') {
        std::size_t i = 2;
        while (i < pending_.size() && !(pending_[i] >= 0x40 && pending_[i] <= 0x7E)) ++i;
        pending_.erase(0, std::min(i + 1, pending_.size()));
        continue;
      }
      pending_.erase(0, 2);  // Alt with another key
      return static_cast<std::uint16_t>(0);
    }
    return std::nullopt;
  }

  int fd_;
  termios saved_ {};
  bool haveSaved_ = false;
  CellScreen mirror_;
  std::string out_;
  std::string pending_;
};

// True when fd is this process's controlling terminal.
bool IsControllingTerminal(int fd) {
  if (fd < 0 || !isatty(fd)) return false;
  pid_t sid = tcgetsid(fd);
  return sid != -1 && sid == getsid(0);
}

}  // namespace

std::unique_ptr<LocalConsole> OpenLocalConsole(const std::vector<int>& lineFds) {
  for (int lf : lineFds)
    if (IsControllingTerminal(lf)) return nullptr;  // the terminal is the caller's line
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  return std::make_unique<TerminalConsole>(fd);
}

}  // namespace vntx::transfer
