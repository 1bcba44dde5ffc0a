/*
 * Passes the parameters after the program name to RunAreaPut, inside RunProgram.
 */
#include <iostream>

#include "areaconv/areaconv.h"
#include "platform/doserror.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return vntx::RunProgram([&] { return vntx::areaconv::RunAreaPut(args, std::cout); });
}
