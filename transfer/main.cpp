/*
 * Hands the command line to FerrixMain and returns its exit status.
 */
#include "transfer/app.h"

int main(int argc, char** argv) { return vntx::transfer::FerrixMain(argc, argv); }
