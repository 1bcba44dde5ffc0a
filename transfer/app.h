// FERRIX from start to end: read the request, open the line, run the
// protocol, write the result.
#pragma once

namespace vntx::transfer {

int FerrixMain(int argc, char** argv);

}  // namespace vntx::transfer
