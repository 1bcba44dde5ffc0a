// Ending a transfer by signal the way the sysop's ESC ends it.
//
// The BBS (or the system going down) may end FERRIX with SIGTERM, SIGINT or
// SIGHUP. Dying there would leave the peer waiting, a partly received file
// that the protocol says to delete, and a result file that does not list
// what completed. Instead the first such signal only sets a mark; the
// console checks the protocols already make read it as an ESC, so the
// session ends through its ordinary cancel path (cancel sequence to the
// peer, the partial file handled as the protocol says, the result written,
// the terminal restored). A second signal of the same kind ends the program
// at once: the result file is rewritten after every completed file, so even
// then it lists what completed.
#pragma once

#include <functional>
#include <thread>

namespace vntx::transfer {

void InstallCancelSignals();
// A cancelling signal has arrived.
bool CancelSignalled();
// Tests only: forget an earlier signal.
void ClearCancelSignalForTests();

// A helper thread with every signal blocked: the cancelling signals must
// reach the transfer's own thread, whose waits they interrupt.
std::thread StartThreadWithoutSignals(std::function<void()> work);

}  // namespace vntx::transfer
