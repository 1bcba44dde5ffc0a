/*
 * Reads one byte from standard input, switching a terminal to unbuffered, silent input for just
 * that read.
 */
#include "areaconv/keyread.h"

#include <termios.h>
#include <unistd.h>

namespace vntx::areaconv {

int ReadOneKey() {
  unsigned char c = 0;
  if (!::isatty(STDIN_FILENO)) return ::read(STDIN_FILENO, &c, 1) == 1 ? c : -1;
  termios saved{};
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) return -1;
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  // VMIN 1 with VTIME 0 blocks until a byte arrives.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  // The result is judged only after the saved settings are back, so a failed read restores them
  // too.
  ssize_t got = ::read(STDIN_FILENO, &c, 1);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return got == 1 ? c : -1;
}

}  // namespace vntx::areaconv
