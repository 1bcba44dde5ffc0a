// VNETMGR [/R]: the node manager; /R leaves remote control out.
#include <cstdio>

#include "nodemanager.h"
#include "platform/consolestart.h"
#include "platform/cp437.h"
#include "platform/doserror.h"
#include "platform/env.h"

int main(int argc, char** argv) {
  return vntx::RunProgram([&] {
    vntx::nodemgr::NodeManagerOptions opt;
    for (int i = 1; i < argc; ++i) opt.args.emplace_back(argv[i]);
    opt.systemDir = vntx::SystemDirectory();
    opt.currentDir = vntx::CurrentDirectory();
    opt.pathVariable = vntx::GetEnv("PATH");
    opt.shell = vntx::GetEnv("SHELL");
    if (!vntx::StartFullScreen()) {
      std::fprintf(stderr, "VNETMGR is a full-screen program: run it in a terminal.\n");
      return 1;
    }
    std::string failure;
    int code = vntx::nodemgr::RunNodeManager(opt, &failure);
    vntx::EndConsole();
    // The program's screen went with the terminal's alternate screen; what
    // the sysop must read is printed in the shell.
    if (!failure.empty()) {
      std::fprintf(stderr, "VNETMGR: %s\n", vntx::Cp437ToUtf8(failure).c_str());
    } else {
      std::printf("%s\n", vntx::Cp437ToUtf8(vntx::nodemgr::BannerText()).c_str());
    }
    return code;
  });
}
