// A simulated node for the node manager's remote control: it answers calls
// for SNOOPERCH0<n> (screen) and SNOOPERCH1<n> (command) from MANAGERCH0/1
// over the TCP NetBIOS session service, checks the password hash against a
// password read from a file, echoes typed keys on its screen and streams
// the screen to the manager. It logs one line per message and never
// reboots anything.
#pragma once

#include <cstdio>
#include <string>

namespace vntx::nodesim {

struct Options {
  int node = 0;
  std::string listenHost = "127.0.0.1";
  int listenPort = 139;
  std::string passwordFile;  // empty: no password wanted
  int rows = 25;             // 25 or 50
  bool rebootCloses = true;  // --reboot close|ignore
  std::string logFile;       // empty: standard error
  int frameIntervalMs = 200; // a screen at least this often
};

// Parses the command line; false with a message in *error.
bool ParseOptions(int argc, char** argv, Options* o, std::string* error);

// Serves until killed (or the listening socket fails); returns an exit code.
int Serve(const Options& o);

}  // namespace vntx::nodesim
