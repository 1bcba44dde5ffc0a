// nodesim --node N [--listen ADDR:PORT] [--password-file F] [--rows 25|50]
//         [--reboot close|ignore] [--log F]
#include <cstdio>

#include "nodesim.h"

int main(int argc, char** argv) {
  vntx::nodesim::Options o;
  std::string error;
  if (!vntx::nodesim::ParseOptions(argc, argv, &o, &error)) {
    std::fprintf(stderr, "nodesim: %s\n", error.c_str());
    std::fprintf(stderr,
                 "usage: nodesim --node N [--listen ADDR:PORT] [--password-file F] "
                 "[--rows 25|50] [--reboot close|ignore] [--log F]\n");
    return 2;
  }
  return vntx::nodesim::Serve(o);
}
