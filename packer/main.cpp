// COMPACT [-B] [-O] [-R] [-D###] [-S#####]: packs the user base in the
// current directory.
#include <iostream>
#include <string>
#include <vector>

#include "packer/compact.h"
#include "platform/doserror.h"
#include "platform/env.h"

int main(int argc, char** argv) {
  std::cout.setf(std::ios::unitbuf);  // messages stay in order with an error report
  std::vector<std::string> args(argv + 1, argv + argc);
  return vntx::RunProgram([&] { return vntx::packer::RunCompact(args, vntx::CurrentDirectory(), std::cout); });
}
