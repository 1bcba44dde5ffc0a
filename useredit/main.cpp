// VNTXUSER [pointer]: the user editor.
#include <cstdio>

#include "editor.h"
#include "platform/cp437.h"
#include "platform/doserror.h"
#include "platform/env.h"
#include "platform/terminal.h"
#include "platform/consolestart.h"

int main(int argc, char** argv) {
  return vntx::RunProgram([&] {
    vntx::useredit::EditorOptions opt;
    opt.currentDir = vntx::CurrentDirectory();
    opt.systemDir = vntx::SystemDirectory();
    opt.programDir = vntx::ProgramDirectory();
    for (int i = 1; i < argc; ++i) opt.args.emplace_back(argv[i]);
    if (!vntx::StartFullScreen()) {
      std::fprintf(stderr, "VNTXUSER is a full-screen program: run it in a terminal.\n");
      return 1;
    }
    std::vector<std::string> farewell;
    int code = vntx::useredit::RunUserEditor(opt, &farewell);
    vntx::EndConsole();
    // The editor's screen went with the terminal's alternate screen; what
    // the sysop must read stays in the shell.
    for (const auto& line : farewell) std::printf("%s\n", vntx::Cp437ToUtf8(line).c_str());
    return code;
  });
}
