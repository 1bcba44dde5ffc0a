// MIGRATE: interactive; the answers may be piped in, one per line.
#include "migrate/migrate.h"
#include "platform/consolestart.h"
#include "platform/doserror.h"

int main() {
  return vntx::RunProgram([] {
    bool terminal = vntx::StartCrtOutput() == vntx::ConsoleMode::kCrt;
    vntx::migrate::Console con(terminal);
    int rc = vntx::migrate::RunMigrate(con);
    vntx::EndConsole();
    return rc;
  });
}
