// VNTXUSER [pointer]: the user editor.
#include <cstdio>

#include "editor.h"
#include "platform/cp437.h"
#include "platform/doserror.h"
#include "platform/env.h"
#include "vntxuser_terminal.h"

int main(int argc, char** argv) {
  return vntx::RunProgram([&] {
    vntx::useredit::EditorOptions opt;
    opt.currentDir = vntx::CurrentDirectory();
    opt.systemDir = vntx::SystemDirectory();
    opt.programDir = vntx::ProgramDirectory();
    for (int i = 1; i < argc; ++i) opt.args.emplace_back(argv[i]);
    std::vector<std::string> farewell;
    int code;
    {
      vntx::useredit::TerminalSession session;
      code = vntx::useredit::RunUserEditor(opt, &farewell);
    }
    // The screen is gone with the terminal session; what the sysop must
    // read stays in the shell.
    for (const auto& line : farewell) std::printf("%s\n", vntx::Cp437ToUtf8(line).c_str());
    return code;
  });
}
