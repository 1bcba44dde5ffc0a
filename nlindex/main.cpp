/*
 * Passes the parameters, without the program name, to RunNlMake and returns RunProgram's result.
 */
#include <iostream>

#include "nlindex/nlmake.h"
#include "platform/doserror.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  return vntx::RunProgram([&] { return vntx::nl::RunNlMake(args, std::cout); });
}
