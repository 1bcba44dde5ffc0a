// The protocol engines the frame runs.
//
// Xmodem and Ymodem families live in xymodem.cpp. The Zmodem engine lives
// in transfer/zmodem/ as the library vntx_zmodem and provides the three
// functions declared at the end; without it the frame links a stand-in
// that refuses Zmodem requests.
#pragma once

#include <string>

#include "transfer/session.h"

namespace vntx::transfer {

// Receives an upload: for letters X, 1 and Q `path` is the file to create,
// for B (Ymodem) and G (Ymodem-G) the upload directory. True on success.
bool XyReceive(Session& session, const std::string& path, char letter);

// Sends one file; an empty path ends the batch. True when the file was sent.
bool XySend(Session& session, const std::string& path, char letter);

// ---- Zmodem -----------------------------------------------------------------

struct ZmodemSendResult {
  bool ok = false;       // false ends the download
  bool skipped = false;  // the receiver skipped the file: not listed
};

// Receives a Zmodem session into the upload directory (a request path).
// Files enter session.received() through AcceptIncomingFile and are marked
// complete with MarkReceivedComplete. True when the sender ended with ZFIN.
bool ZmodemReceive(Session& session, const std::string& uploadDir);

// Sends one file of a download; `first` opens the session.
ZmodemSendResult ZmodemSend(Session& session, const std::string& path, bool first);

// Ends the session after the last file.
void ZmodemEndSession(Session& session);

}  // namespace vntx::transfer
