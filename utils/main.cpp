#include <unistd.h>

#include <iostream>

#include "platform/doserror.h"
#include "utils/vntxutil.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  vntx::util::UtilScreen screen(std::cout, ::isatty(STDOUT_FILENO) != 0, vntx::LocaleCharset());
  return vntx::RunProgram([&] { return vntx::util::RunVntxUtil(args, screen); });
}
