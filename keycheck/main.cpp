// KEYCHECK: a diagnostic for sysops, see keycheck.h.
#include <cstdio>
#include <memory>

#include "keycheck.h"
#include "platform/doserror.h"
#include "platform/env.h"
#include "platform/terminal.h"
#include "platform/ttyterminal.h"

int main() {
  return vntx::RunProgram([&] {
    vntx::TtyOptions options;
    options.reportNoCp437 = true;  // what the terminal sent, even when no program can use it
    auto tty = vntx::TtyTerminal::Open(options);
    if (!tty) {
      std::fprintf(stderr, "KEYCHECK needs a terminal to read keys from.\n");
      return 1;
    }
    vntx::TtyTerminal* t = tty.get();
    vntx::InstallTerminal(std::move(tty));
    vntx::KeyCheckHooks hooks;
    hooks.info = [t] {
      vntx::KeyCheckInfo i;
      i.term = vntx::GetEnv("TERM");
      i.charset = t->CharsetInUse() == vntx::Charset::kUtf8     ? "UTF-8"
                  : t->CharsetInUse() == vntx::Charset::kLatin1 ? "Latin-1"
                                                                 : "ASCII";
      i.kitty = t->KittyProtocol();
      // The console itself, asked; TERM=linux is only what some program claims.
      i.linuxConsole = t->OnConsole();
      i.cols = t->Columns();
      i.rows = t->Lines();
      return i;
    };
    hooks.rawBytes = [t] { return t->LastRawBytes(); };
    int rc = vntx::RunKeyCheck(hooks);
    vntx::InstallTerminal(nullptr);  // gives the terminal back
    return rc;
  });
}
