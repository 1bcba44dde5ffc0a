// VNTXMENU [menu]: the menu editor.
#include <cstdio>

#include "platform/consolestart.h"
#include "platform/cp437.h"
#include "platform/doserror.h"
#include "platform/env.h"
#include "program.h"

int main(int argc, char** argv) {
  return vntx::RunProgram([&] {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    if (!vntx::StartFullScreen()) {
      std::fprintf(stderr, "VNTXMENU is a full-screen program: run it in a terminal.\n");
      return 1;
    }
    std::vector<std::string> farewell;
    int code = vntx::menuedit::RunMenuEditor(vntx::CurrentDirectory(), args, &farewell);
    vntx::EndConsole();
    // The editor's screen went with the terminal's alternate screen; what
    // the sysop must read stays in the shell.
    for (const auto& line : farewell) std::printf("%s\n", vntx::Cp437ToUtf8(line).c_str());
    return code;
  });
}
