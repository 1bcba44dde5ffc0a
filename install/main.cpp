// INSTALL: sets up a new system in the current directory (no parameters).
#include "install/installer.h"
#include "platform/doserror.h"
#include "platform/env.h"

int main() {
  return vntx::RunProgram([] {
    return vntx::install::RunInstall({vntx::CurrentDirectory(), vntx::ProgramDirectory()});
  });
}
