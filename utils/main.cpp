/*
 * Runs the command inside RunProgram; rows are positioned only in CRT mode, and the console is
 * ended before the exit code is returned.
 */
#include "platform/consolestart.h"
#include "platform/doserror.h"
#include "platform/terminal.h"
#include "utils/vntxutil.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return vntx::RunProgram([&] {
    vntx::ConsoleMode mode = vntx::StartCrtOutput();
    vntx::util::UtilScreen screen(vntx::TheScreen(), mode == vntx::ConsoleMode::kCrt);
    int rc = vntx::util::RunVntxUtil(args, screen);
    vntx::EndConsole();
    return rc;
  });
}
