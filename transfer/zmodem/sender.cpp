// The Zmodem sender (download).
#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/dospath.h"
#include "transfer/convert.h"
#include "transfer/zmodem/engine.h"

namespace vntx::transfer::zmodem {
namespace {

constexpr std::size_t kMaxLength = 1024;
// The window of a stream that had to go back: a ZCRCQ every kAskEvery
// bytes, and at most kWindow bytes past the last confirmed position. Less
// than a receiver reads as garbage before it asks again, so the stale rest
// of a window costs it one request, not several.
constexpr std::uint32_t kAskEvery = 8192;
constexpr std::uint32_t kWindow = 32768;
// What a modem may still hold after our side has sent everything.
constexpr std::uint64_t kModemBuffer = 4096;
// Internal result of the data phase besides frame types.
constexpr int kFailed = -100;
// No header is waiting to be answered.
constexpr int kNoAnswer = -101;

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

std::string BuildFileOffer(const std::string& name, std::uint32_t size, std::uint32_t mtime) {
  std::string s = name;
  s.push_back('\0');
  s += std::to_string(size) + " " + OctalText(mtime) + " " + OctalText(0x8100);
  s.push_back('\0');
  return s;
}

Sender::Sender(Session& session)
    : session_(session),
      messages_(session),
      wire_(std::make_unique<Wire>(session.line(), messages_)),
      block_(kMaxLength) {
  wire_->reportPos = &sendPos_;
}

bool Sender::StartSession() {
  Wire& w = *wire_;
  w.SendRaw("rz\r");
  w.SendHexHeader(ZRQINIT, 0u);
  w.SetBaseTenths(30);
  const Deadline limit = Deadline::In(200);
  for (;;) {
    const int t = w.ReceiveHeader();
    if (t == ZRINIT) break;
    if (t == ZCHALLENGE) {
      w.SendHexHeader(ZACK, w.hdr);
    } else if (t == ZCAN || t == kAborted || !w.Carrier()) {
      w.FlowNormal();
      w.CancelSequence();
      return false;
    } else {
      session_.ShowInfo("Synchronizing with receiver");
      w.SendHexHeader(ZRQINIT, 0u);
      if (w.ConsoleCancelled()) {
        w.FlowNormal();
        w.CancelSequence();
        return false;
      }
    }
    if (limit.Expired()) {
      w.FlowNormal();
      w.CancelSequence();
      return false;
    }
  }
  w.txCrc32 = (w.hdr[3] & kCanFc32) != 0;
  // A receiver that asks for every control character escaped would lose
  // the ones we send plain.
  w.SetEscapeControls((w.hdr[3] & kEscCtl) != 0);
  return true;
}

ZmodemSendResult Sender::Send(const std::string& path, bool first) {
  Wire& w = *wire_;
  w.DropOutput();
  w.ClearInputBuffer();
  sendPos_ = startOffset_ = lastSync_ = 0;
  w.ClearCancelMark();
  w.FlowNormal();
  if (!w.Carrier()) return {};
  length_ = kMaxLength;
  const unsigned speed = session_.speed();
  threshold_ = std::min(speed / 300 * 256, 8192u);
  if (first && !StartSession()) return {};

  fileBase_ = speed == 0 ? 100 : std::max(614400u / speed, 100u);
  w.SetBaseTenths(fileBase_);
  const std::string display = ProperCase(path);
  const std::string host = HostPathOf(path);
  const OpenResult opened = file_.Open(host);
  if (opened == OpenResult::kFailed) {
    session_.ShowError("Unable to open ", display);
    return {};
  }
  if (opened == OpenResult::kDevice) {
    file_.Close();
    session_.ShowError("File is a device, skipped ", display);
    return {true, true};
  }
  const std::uint64_t size = file_.Size();
  if (size > 0x7FFFFFFFull) {
    // Positions and the listed sizes are 32-bit signed values.
    file_.Close();
    session_.ShowError("File too large, skipped ", display);
    return {true, true};
  }
  size_ = static_cast<std::uint32_t>(size);
  const std::string sentName = Lower(BaseName(host));
  const std::uint32_t mtime = DosToUnixTime(file_.DosTime().value_or(0));
  int result = Offer(BuildFileOffer(sentName, size_, mtime));
  w.SetBaseTenths(fileBase_);
  if (result == ZRPOS) {
    if (!SeekTo(w.rxPos)) {
      session_.ShowError("File seek error", std::to_string(w.rxPos));
      result = kFailed;
    } else {
      startOffset_ = sendPos_ = w.rxPos;
      session_.ShowFileStart(display, size_, session_.RawSeconds(size_, startOffset_), startOffset_,
                             static_cast<unsigned>(kMaxLength), w.txCrc32 ? '3' : 'Z');
      if (sendPos_ != 0) {
        session_.ShowInfo("Resuming from ", std::to_string(sendPos_));
        w.DropOutput();
        w.line().PortFlowControl(kFlowRtsCts);
        w.line().PortSendByte(kXon);
        w.line().PortFlowControl(kFlowRtsCtsXonRecv);
      }
      session_.ShowInfo("Sending file");
      w.ClearInput();
      session_.EfficiencyStart();
      result = SendData();
    }
  } else if (result != ZSKIP && result != ZABORT && result != ZFERR) {
    w.CancelSequence();
    result = kFailed;
  }

  const std::string eff = session_.EfficiencyFinish(static_cast<std::int64_t>(sendPos_) - startOffset_);
  file_.Close();
  ZmodemSendResult out;
  switch (result) {
    case ZRINIT:
      session_.ShowInfo("Sent ", display);
      if (!eff.empty()) session_.ShowInfo(eff);
      out = {true, false};
      break;
    case ZSKIP:
      session_.ShowInfo("Receiver requested to skip ", sentName);
      out = {true, true};
      break;
    case ZABORT:
    case ZFERR:
    case ZCAN:
      session_.ShowInfo("Receiver requested to abort session");
      break;
    default:
      break;
  }
  w.FlowNormal();
  return out;
}

int Sender::Offer(const std::string& offer) {
  Wire& w = *wire_;
  w.SetBaseTenths(50);
  sendPos_ = 0;
  w.ClearInput();
  w.FlowNormal();
  const Deadline limit = Deadline::In(300);
  const auto* data = reinterpret_cast<const std::uint8_t*>(offer.data());
  for (;;) {
    if (w.ConsoleCancelled() || limit.Expired()) return kTimeout;
    w.SendBinHeader(ZFILE, 0u);
    w.SendSubpacket(data, offer.size(), kZcrcw);
    bool again = false;
    while (!again) {
      const int t = w.ReceiveHeader();
      switch (t) {
        case ZRPOS:
        case ZABORT:
        case ZFERR:
        case ZSKIP:
        case kAborted:
          return t;
        case ZRINIT: {
          // The receiver was still answering our session start (it sends
          // ZRINIT on its own and again for our ZRQINIT). Its answer to the
          // offer we just made is on its way: give it a second before
          // offering again, or two answers would come to two offers and
          // the stale one would be taken for the next file's.
          int c = -1;
          for (int n = 0; n < 4096 && w.WaitInput(10); ++n) {
            c = w.NextWaiting();
            if (c == kZpad) break;
          }
          if (c != kZpad) again = true;
          break;
        }
        default:
          if (!w.Carrier()) return kAborted;
          again = true;
          break;
      }
    }
  }
}

bool Sender::SeekTo(std::uint32_t pos) { return file_.Seek(pos); }

int Sender::StreamFrom() {
  Wire& w = *wire_;
  w.SendBinHeader(ZDATA, sendPos_);
  // After a resend request one subpacket goes out and the receiver must
  // confirm it before the stream goes on: whatever we send before it has
  // found our new ZDATA is garbage it has to read through, and on a noisy
  // line a long stream of it costs it more errors than it allows.
  bool confirm = std::exchange(confirmFirst_, false);
  for (;;) {
    // The file is read ahead in large steps underneath; a short read is
    // the end of the file.
    const std::uint32_t from = sendPos_;
    const long got = file_.Read(block_.data(), length_);
    if (got < 0) {
      w.CancelSequence();
      return kFailed;
    }
    const auto n = static_cast<std::size_t>(got);
    const std::uint8_t* p = block_.data();
    const bool atEnd = n < length_;
    const bool ask = windowed_ && !atEnd && !confirm && sendPos_ + n - askedPos_ >= kAskEvery;
    const std::uint8_t end = atEnd ? kZcrce : confirm ? kZcrcw : ask ? kZcrcq : kZcrcg;
    const bool wentOut = w.SendSubpacket(p, n, end);
    sendPos_ += static_cast<std::uint32_t>(n);
    if (ask) askedPos_ = sendPos_;
    if (length_ < kMaxLength) {
      ++goodCount_;
      if (goodCount_ > threshold_ / length_ && 2 * length_ <= kMaxLength) {
        length_ *= 2;
        goodCount_ = 0;
      }
    }
    if (progress_.Due()) session_.ShowProgress(sendPos_, static_cast<unsigned>(std::min(n, length_)));
    if (w.ConsoleCancelledCheap()) {
      w.DropOutput();
      w.CancelSequence();
      return kFailed;
    }
    if (!w.CarrierCheap()) return kFailed;
    if (end == kZcrcw) {
      confirm = false;
      const int a = AwaitAcknowledgement(from);
      if (a != ZACK) return a;
      ackedPos_ = sendPos_;
      w.SendBinHeader(ZDATA, sendPos_);
      continue;
    }
    // While subpackets only collect in our buffer nothing has reached the
    // receiver that it could answer; look when they went out.
    int in = ZDATA;
    if (windowed_ && !atEnd && sendPos_ - ackedPos_ >= kWindow) {
      in = AwaitWindow();
    } else if (wentOut) {
      in = TakeInput();
    }
    if (in != ZDATA) {
      w.DropOutput();
      w.SendSubpacket(nullptr, 0, kZcrce);
      return in;  // the caller synchronises
    }
    if (atEnd) return ZEOF;
  }
}

// Reads what the receiver sent while we stream. ZDATA: the stream goes on
// (nothing came, or confirmations that move the window). kNoAnswer: the
// receiver interrupts and its header is still to be read. Anything else is
// the interrupting header, already taken.
int Sender::TakeInput() {
  Wire& w = *wire_;
  for (;;) {
    const int c = w.NextWaiting();
    if (c < 0) return ZDATA;
    if (c == kCan) return kNoAnswer;
    if (c != kZpad) continue;
    if (!windowed_) return kNoAnswer;
    const int t = QuickAnswer();
    // A garbled header may have been a request to go back: the receiver
    // would wait for our answer while we wait for its confirmations. The
    // stream goes back to the last confirmed position instead.
    if (t == kError || t == kTimeout) return TakeResend(ackedPos_);
    if (t != ZACK) return t;
    TakeConfirmation(w.rxPos);
  }
}

// A ZACK moves the window when it confirms more than before of what went out.
void Sender::TakeConfirmation(std::uint32_t pos) {
  if (pos > ackedPos_ && pos <= sendPos_) ackedPos_ = pos;
}

// The window is full: waits for a confirmation that moves it. Without one
// the rest of the window is taken as lost and sent again.
int Sender::AwaitWindow() {
  while (sendPos_ - ackedPos_ >= kWindow) {
    if (!AwaitAnswerTo(sendPos_ - ackedPos_)) {
      session_.ShowError("Timeout", "");
      return TakeResend(ackedPos_);
    }
    const int t = TakeInput();
    if (t != ZDATA) return t;
  }
  return ZDATA;
}

// Waits for input after `bytes` went out that the receiver must answer:
// false when nothing came in twice their time at the connect speed. The
// connect speed is only what the BBS was told, though: once everything
// has left our side, all that can still be on its way is what a modem
// buffers and the answer, and the wait is cut to that. (A receiver that
// lost our ZDATA header reads the rest as garbage and says nothing until
// its own timeout.)
bool Sender::AwaitAnswerTo(std::uint64_t bytes) {
  Wire& w = *wire_;
  w.Flush();
  const Deadline whole = Deadline::In(LineTenths(2 * (bytes + 64)));
  Deadline limit = whole;
  bool drained = false;
  for (;;) {
    if (!drained && w.line().PortStatus().outputEmpty) {
      drained = true;
      limit = Deadline::Earlier(whole, Deadline::In(LineTenths(kModemBuffer + AnswerBytes())));
    }
    if (w.WaitInput(drained ? static_cast<unsigned>((limit.RemainingMs() + 99) / 100) : 1)) return true;
    if (limit.Expired() || !w.CarrierCheap() || w.ConsoleCancelledCheap()) return false;
  }
}

// One header of an answer with a short wait for each of its bytes: a line
// that goes quiet in the middle of it lost part of it, and both sides would
// wait for each other. What follows it stays in the input.
int Sender::QuickAnswer(int tries) {
  Wire& w = *wire_;
  const unsigned byteWait = w.byteTenths();
  w.SetByteTenths(LineTenths(AnswerBytes()));
  const int a = GetAnswer(tries, true, true);
  w.SetByteTenths(byteWait);
  return a;
}

// Waits for the receiver to confirm the subpacket sent from `from` with
// ZCRCW. ZACK: go on streaming. ZRPOS: the file is moved there already.
// Silence or a garbled answer means our ZDATA or the subpacket was lost:
// it goes out again, counted like a repeated request for that position.
int Sender::AwaitAcknowledgement(std::uint32_t from) {
  Wire& w = *wire_;
  const unsigned wait = LineTenths(AnswerBytes());
  int a;
  for (;;) {
    if (!w.WaitInput(wait)) {
      a = kTimeout;
      break;
    }
    a = QuickAnswer();
    // An answer to an earlier ZCRCW (or ZEOF) is stale.
    if (a == ZACK && w.rxPos != sendPos_) continue;
    break;
  }
  if (a == kTimeout || a == kError) {
    session_.ShowError("Timeout", "");
    a = TakeResend(from);
  }
  return a;
}

// What must cross the line before the answer to a subpacket can be back:
// the subpacket, its frame and the answer, with room to spare.
std::uint64_t Sender::AnswerBytes() const { return 4ull * (length_ + 64); }

// The tenths `bytes` take at the connect speed, at least a second and at
// most a minute. Waits for an answer pass what must cross the line before
// it can come, with room to spare.
unsigned Sender::LineTenths(std::uint64_t bytes) const {
  const unsigned speed = session_.speed();
  if (speed == 0) return 10;
  return static_cast<unsigned>(std::clamp<std::uint64_t>(bytes * 100 / speed, 10, 600));
}

int Sender::SendData() {
  Wire& w = *wire_;
  length_ = kMaxLength;
  repeat_ = 10;
  goodCount_ = 0;
  lastSync_ = 0;
  confirmFirst_ = windowed_ = false;
  w.ClearInput();
  int answer = w.InputWaiting() ? kNoAnswer : ZDATA;
  for (;;) {
    if (answer != ZDATA) {
      const int s = Synchronise(answer);
      if (s != ZDATA) return s;
    }
    const int r = StreamFrom();
    if (r == kFailed) return r;
    if (r != ZEOF) {
      answer = r;
      continue;
    }
    answer = ZDATA;
    const int end = ConfirmEnd();
    if (end != ZRPOS) return end;
    confirmFirst_ = true;
  }
}

// The end of the file: the receiver must confirm it. Confirmations of the
// window may still be on their way: they are passed over, and the input
// behind them is kept (a request to go back may follow). ZRPOS: the file
// is moved there already.
//
// A garbled answer is most likely a request to go back: the receiver waits
// for data then, and answering it with ZNAK costs the receiver's whole
// timeout (it takes the ZNAK for a prompt to read a subpacket). Data at a
// position instead gets an answer at once: the stream goes back to the
// last confirmed position, or on a line clean so far to the end of the
// file, where a receiver that wanted more asks again and one that has the
// file says so again.
int Sender::ConfirmEnd() {
  Wire& w = *wire_;
  int timeouts = 5;
  for (bool send = true;;) {
    if (!w.Carrier()) return kFailed;
    if (send) {
      session_.ShowProgress(sendPos_, static_cast<unsigned>(length_));
      session_.ShowInfo("Waiting for receiver to acknowledge end of file.");
      w.SendBinHeader(ZEOF, sendPos_);
    }
    // Data not yet confirmed on a noisy line: no word about it soon, or an
    // answer that stops halfway, means the receiver lost something (and it
    // ignores a ZEOF it cannot match).
    const bool unconfirmed = windowed_ && ackedPos_ < sendPos_;
    if (unconfirmed && !AwaitAnswerTo(sendPos_ - ackedPos_)) {
      session_.ShowError("Timeout", "");
      return TakeResend(ackedPos_);
    }
    const int a = unconfirmed ? QuickAnswer(5) : GetAnswer(5, windowed_, true);
    switch (a) {
      case ZRINIT:
      case ZSKIP:
      case ZABORT:
      case ZFERR:
      case ZRPOS:
        return a;
      case ZACK:
        TakeConfirmation(w.rxPos);
        send = !windowed_ || w.rxPos == sendPos_;
        break;
      case kError:
        return TakeResend(windowed_ ? ackedPos_ : sendPos_);
      case kTimeout:
        if (unconfirmed) return TakeResend(ackedPos_);
        if (--timeouts <= 0) return kFailed;
        send = true;
        break;
      default:
        return kFailed;
    }
  }
}

// `answer` is a header already taken (a ZRPOS the file was moved for, or a
// final one), or kNoAnswer when the receiver's interruption is still to read.
int Sender::Synchronise(int answer) {
  Wire& w = *wire_;
  for (;;) {
    const int a = answer != kNoAnswer ? std::exchange(answer, kNoAnswer) : GetAnswer(1);
    if (a == ZRPOS) {
      goodCount_ = 0;
      confirmFirst_ = true;
      if (length_ >= 64 && sendPos_ > 0) length_ /= 2;
      session_.ShowError("Resending from ", std::to_string(sendPos_));
      session_.ShowProgress(sendPos_, static_cast<unsigned>(length_));
      w.FlowNormal();
      w.DropOutput();
    } else if (a == ZSKIP || a == ZRINIT || a == ZFERR || a == ZABORT) {
      return a;
    } else if (a != ZACK && a != kTimeout && a != kError) {
      // A header the noise garbled (kError) is not the end: the receiver
      // asks again until it gets what it wants.
      return kFailed;
    }
    w.FlowNormal();
    answer = TakeInput();
    if (answer == ZDATA) return ZDATA;
  }
}

// `passGarbled`: a garbled header or silence is the answer, not a reason
// to ask again with ZNAK.
int Sender::GetAnswer(int tries, bool keepInput, bool passGarbled) {
  Wire& w = *wire_;
  for (;;) {
    if (!w.Carrier()) return kFailed;
    const int t = w.ReceiveHeader();
    if (!keepInput) w.ClearInput();
    switch (t) {
      case ZRPOS:
        return TakeResend(w.rxPos);
      case ZFIN:
      case kAborted:
        return kFailed;
      case ZCAN:
      case ZSKIP:
      case ZRINIT:
      case ZACK:
      case ZABORT:
      case ZFERR:
        return t;
      default:
        if (passGarbled && (t == kError || t == kTimeout)) return t;
        if (--tries <= 0) return t < 0 ? t : kFailed;
        w.SendBinHeader(ZNAK, w.hdr);
        break;
    }
  }
}

// A request to send again from `pos`. No wait for a quiet line: requests
// that were on their way are taken as they come, each restarting from its
// position (cheap: the first subpacket waits for its confirmation), and
// only a run of them for one position counts as too many errors.
int Sender::TakeResend(std::uint32_t pos) {
  if (pos == lastSync_) {
    if (--repeat_ <= 0) {
      session_.ShowError("Transfer aborted due to too many errors.");
      return kFailed;
    }
  } else {
    // A receiver asks again each time it has read a certain amount of
    // stale data: what we had sent past the position is still on its way
    // and may bring one more request for it per window's worth.
    const std::uint32_t stale = sendPos_ > pos ? sendPos_ - pos : 0;
    repeat_ = 10 + static_cast<int>(std::min<std::uint32_t>(stale / kWindow, 64));
  }
  lastSync_ = pos;
  windowed_ = true;
  ackedPos_ = askedPos_ = pos;
  if (!SeekTo(pos)) {
    session_.ShowError("File seek error", std::to_string(pos));
    return kFailed;
  }
  sendPos_ = pos;
  return ZRPOS;
}

void Sender::EndSession() {
  Wire& w = *wire_;
  // A cancelled session has ended already: the peer got the cancel sequence.
  if (w.cancelSent()) return;
  w.FlowNormal();
  w.Flush();
  session_.ShowInfo("Session completed");
  w.SetBaseTenths(30);
  // A peer that answers with anything but the end gets a few more tries,
  // not an endless exchange.
  for (int i = 0; i < 10; ++i) {
    w.SendBinHeader(ZFIN, 0u);
    const int t = w.ReceiveHeader();
    if (t == ZFIN) {
      SendOverAndOut();
      AnswerRepeatedFin();
      return;
    }
    if (t == ZABORT || t == ZCAN || t == kAborted || t == kTimeout) return;
  }
}

void Sender::SendOverAndOut() {
  Wire& w = *wire_;
  w.line().PortFlowControl(kFlowRtsCts);
  w.SendRaw("OO");
  w.Flush();
  w.line().PortFlowControl(kFlowRtsCtsXonRecv);
}

// A receiver that did not get our "OO" intact (noise) sends its ZFIN again
// at once, and one left without an answer ends with an error, its file
// received or not. For a second, or until the receiver hangs up, a
// repeated ZFIN gets its "OO" again.
void Sender::AnswerRepeatedFin() {
  Wire& w = *wire_;
  const Deadline linger = Deadline::In(10);
  const unsigned byteWait = w.byteTenths();
  w.SetByteTenths(5);
  while (!linger.Expired() && w.Carrier()) {
    if (!w.InputWaiting()) {
      w.line().PortWaitInput(linger);
      continue;
    }
    if (w.ReceiveHeader() == ZFIN) SendOverAndOut();
  }
  w.SetByteTenths(byteWait);
}

}  // namespace vntx::transfer::zmodem
