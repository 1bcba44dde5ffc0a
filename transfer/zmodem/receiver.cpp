// The Zmodem receiver (upload).
#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "transfer/convert.h"
#include "transfer/zmodem/engine.h"

namespace vntx::transfer::zmodem {
namespace {

constexpr std::size_t kDataMax = 8192;
constexpr std::size_t kAttnMax = 32;
// Received data collects up to this much before it goes to the disk.
constexpr std::size_t kWriteBuffer = 1 << 16;
constexpr int kRetries = 10;
constexpr std::uint64_t kMaxFileSize = 0x7FFFFFFF;

}  // namespace

bool ProgressThrottle::Due() {
  const std::uint64_t now = MonotonicMs();
  if (now < nextMs_) return false;
  nextMs_ = now + 100;
  return true;
}

FileOffer ParseFileOffer(const std::uint8_t* data, std::size_t n) {
  FileOffer offer;
  std::size_t i = 0;
  auto field = [&](bool stopAtBlank) {
    std::string f;
    while (i < n && data[i] != 0 && !(stopAtBlank && data[i] == ' ')) f.push_back(static_cast<char>(data[i++]));
    return f;
  };
  offer.name = field(true);
  // The name field ends at its 00h; a blank ends the name early and the
  // rest of that field is not a size.
  while (i < n && data[i] != 0) ++i;
  if (i >= n) return offer;
  ++i;
  const std::string size = field(true);
  if (i < n && data[i] == ' ') ++i;
  const std::string time = field(true);
  if (!size.empty()) {
    // Leading decimal digits; a field that starts otherwise gives 0.
    std::uint64_t v = 0;
    for (char c : size) {
      if (c < '0' || c > '9') break;
      v = std::min<std::uint64_t>(v * 10 + static_cast<std::uint64_t>(c - '0'), 0xFFFFFFFFFull);
    }
    offer.size = v;
  }
  if (!time.empty()) offer.mtime = OctalValue(time);
  return offer;
}

std::string EngineName(const std::string& offered) {
  std::string name = offered.size() >= 15 ? std::string("badzfile.$$$") : offered;
  const std::size_t cut = name.find_last_of(":\\");
  if (cut != std::string::npos) name.erase(0, cut + 1);
  if (name.size() > 16) name.resize(16);
  return name;
}

Receiver::Receiver(Session& session, std::uint8_t flags)
    : session_(session),
      flags_(flags),
      messages_(session),
      wire_(std::make_unique<Wire>(session.line(), messages_)),
      data_(kDataMax) {
  pending_.resize(kWriteBuffer + kDataMax);
}

bool Receiver::Run(const std::string& uploadDir) {
  Wire& w = *wire_;
  w.DropOutput();
  w.ClearInput();
  w.ClearCancelMark();
  w.FlowNormal();
  bool first = true;
  for (;;) {
    const Sync s = Synchronise(first);
    first = false;
    if (s == Sync::kDone) return true;
    if (s == Sync::kFail) {
      Fail();
      return false;
    }
    if (!TakeFile(uploadDir)) {
      Fail();
      return false;
    }
  }
}

Receiver::Sync Receiver::Synchronise(bool first) {
  Wire& w = *wire_;
  w.SetBaseTenths(first ? 50 : 100);
  const Deadline total = Deadline::In(600);
  std::uint8_t flags[4] = {0, 0, 0, flags_};
  for (;;) {
    // (Re)start: announce ourselves.
    if (total.Expired()) return Sync::kFail;
    if (w.ConsoleCancelled()) {
      w.CancelSequence();
      return Sync::kFail;
    }
    session_.ShowInfo("Synchronizing with sender");
    w.SendHexHeader(ZRINIT, flags);
    bool restart = false;
    while (!restart) {
      if (w.ConsoleCancelled()) {
        w.CancelSequence();
        return Sync::kFail;
      }
      if (total.Expired()) return Sync::kFail;
      std::size_t n = 0;
      const int t = w.ReceiveHeader();
      switch (t) {
        case ZRQINIT:
          restart = true;
          break;
        case ZSINIT: {
          attn_.assign(kAttnMax, 0);
          const int r = w.ReceiveSubpacket(attn_.data(), kAttnMax, &n);
          attn_.resize(r == kGotCrcW ? n : 0);
          if (r == kGotCrcW) {
            w.SendHexHeader(ZACK, 1);
          } else {
            w.SendHexHeader(ZNAK, 0u);
          }
          break;
        }
        case ZFILE: {
          std::fill(data_.begin(), data_.end(), 0);
          const int r = w.ReceiveSubpacket(data_.data(), kDataMax, &n);
          if (r == kGotCrcW) {
            session_.ShowInfo("Receiving file");
            data_.resize(n);
            return Sync::kFile;
          }
          w.SendHexHeader(ZNAK, 0u);
          break;
        }
        case ZFIN:
          session_.ShowInfo("Session completed");
          ClosingExchange();
          return Sync::kDone;
        case ZCAN:
        case kAborted:
          return Sync::kFail;
        default:
          w.FlowNormal();
          if (t == kTimeout) restart = true;
          break;
      }
    }
  }
}

void Receiver::ClosingExchange() {
  Wire& w = *wire_;
  for (int i = 0; i < 4; ++i) {
    w.SendHexHeader(ZFIN, 0u);
    const int c = w.ReadPlain(30);
    if (c == 'O') {
      w.ReadPlain(21);
      return;
    }
    if (c == kTimeout || c == kAborted || !w.Carrier()) return;
  }
}

void Receiver::Answer(int type) {
  Wire& w = *wire_;
  w.SendHexHeader(type, 0u);
  // After a skip the sender offers its next file at once: clearing the
  // input here would throw that offer away and leave both sides waiting.
  if (type == ZSKIP) return;
  Delay(5);
  w.ClearInput();
}

bool Receiver::TakeFile(const std::string& uploadDir) {
  const FileOffer offer = ParseFileOffer(data_.data(), data_.size());
  data_.resize(kDataMax);
  const std::string name = EngineName(offer.name);
  const std::optional<std::string> safe = SafeReceivedName(name);
  listed_ = safe ? UploadPath(uploadDir, *safe, true) : std::string();
  // A name we will not create, or no room left in the list of received
  // files (or for so long a path in it): the file is skipped.
  if (!safe || listed_.size() > kMaxListedPath || session_.received().size() >= kMaxReceived) {
    session_.ShowError("Refused file name", name);
    Answer(ZSKIP);
    return true;
  }
  const std::string host = HostPathOf(listed_);
  size_ = offer.size;
  mtime_ = offer.mtime;
  if (size_ && *size_ > kMaxFileSize) {
    // Positions are 32 bits, and the transfer file lists sizes as signed
    // 32-bit numbers: such a file cannot be taken.
    session_.ShowError("File too large, skipped ", listed_);
    Answer(ZSKIP);
    return true;
  }
  const std::int64_t announced = static_cast<std::int64_t>(size_.value_or(0));
  const AcceptResult accept = session_.AcceptIncomingFile(listed_, mtime_, announced, true);
  if (accept.noSpace) {
    session_.ShowError("Not enough disk space. Session aborted.");
    Answer(ZABORT);
    return false;
  }
  if (accept.skip) {
    session_.ShowInfo("Identical file, skipped ", "(" + ProperCase(*safe) + ")");
    Answer(ZSKIP);
    return true;
  }
  OpenResult opened;
  start_ = 0;
  if (accept.resume) {
    session_.ShowInfo("Resumed file transfer.");
    opened = file_.OpenExisting(host);
    if (opened == OpenResult::kFailed) {
      session_.ShowError("Unable to open ", listed_);
      session_.DropReceived(listed_);
      Answer(ZSKIP);
      return true;
    }
    if (opened == OpenResult::kOk) {
      const std::uint64_t len = file_.Size();
      if (len > kMaxFileSize || !file_.Seek(len)) {
        session_.ShowError("Unable to position file pointer.");
        file_.Close();
        session_.DropReceived(listed_);
        Answer(ZSKIP);
        return true;
      }
      start_ = static_cast<std::uint32_t>(len);
    }
  } else {
    opened = file_.Create(host);
    if (opened == OpenResult::kFailed) {
      session_.ShowError("Unable to create ", listed_);
      session_.DropReceived(listed_);
      Answer(ZSKIP);
      return true;
    }
  }
  if (opened == OpenResult::kDevice) {
    session_.ShowError("File is a device, skipped ", listed_);
    wire_->FlowNormal();
    file_.Close();
    session_.DropReceived(listed_);
    Answer(ZSKIP);
    return true;
  }
  session_.ShowFileStart(listed_, announced, session_.RawSeconds(announced, start_), start_, 0,
                         wire_->rxCrc32 ? '3' : 'Z');
  if (ReceiveData() == Data::kFail) return false;
  std::optional<std::uint32_t> stamp;
  if (mtime_) stamp = UnixToDosTime(*mtime_);
  file_.Close(stamp);
  session_.MarkReceivedComplete(listed_, pos_);
  return true;
}

std::uint8_t* Receiver::DataSlot() { return pending_.data() + pendingLen_; }

bool Receiver::CommitData(std::size_t n) {
  // Never past the size the sender announced (the free-space check was
  // made for that size), nor past what a listed size can hold.
  const std::uint64_t limit = size_ ? *size_ : kMaxFileSize;
  if (pos_ + static_cast<std::uint64_t>(n) > limit) return false;
  pendingLen_ += n;
  pos_ += static_cast<std::uint32_t>(n);
  return pendingLen_ < kWriteBuffer || FlushFile();
}

bool Receiver::FlushFile() {
  if (pendingLen_ == 0) return true;
  const bool ok = file_.Write(pending_.data(), pendingLen_);
  pendingLen_ = 0;
  return ok;
}

void Receiver::Resync(bool& resyncing, int& freeErrors) {
  // What is waiting now was sent before our request: it can only be
  // garbage to us.
  wire_->ClearInput();
  resyncing = true;
  freeErrors = 0;
}

Receiver::Data Receiver::ReceiveData() {
  Wire& w = *wire_;
  pos_ = start_;
  pendingLen_ = 0;
  int retries = kRetries;
  session_.EfficiencyStart();
  auto fail = [&] {
    return Data::kFail;
  };
  // After we asked the sender to go back, the rest of the stream it had
  // already sent still comes in. On a line with deep buffers (a socket)
  // that is far more than the garbage limit, and spurious header starts
  // turn up in it: such errors cost no retry while the resync is pending,
  // up to a bound.
  bool resyncing = false;
  int freeErrors = 0;
  constexpr int kFreeErrors = 64;
  for (;;) {
    w.SendHexHeader(ZRPOS, pos_);
    bool resend = false;
    while (!resend) {
      std::size_t n = 0;
      const int t = w.ReceiveHeader();
      if (t == kError && resyncing && ++freeErrors <= kFreeErrors) continue;
      switch (t) {
        case ZFILE:
          w.ReceiveSubpacket(data_.data(), kDataMax, &n);
          resend = true;
          break;
        case ZNAK:
        case kTimeout:
          w.FlowNormal();
          session_.ShowError("Timeout", std::to_string(11 - retries));
          if (--retries < 0) return fail();
          resend = true;
          break;
        case kError:
          if (--retries < 0) return fail();
          resend = true;
          break;
        case ZDATA: {
          if (w.rxPos != pos_) {
            session_.ShowError("Bad pos: ", std::to_string(pos_) + "/" + std::to_string(w.rxPos));
            if (--retries < 0) return fail();
            w.SendAttention(attn_.data(), attn_.size());
            Resync(resyncing, freeErrors);
            resend = true;
            break;
          }
          resyncing = false;
          bool nextHeader = false;
          while (!nextHeader && !resend) {
            // Data land where they are written from: no copy per subpacket.
            const int r = w.ReceiveSubpacket(DataSlot(), kDataMax, &n);
            if (r > 0xFF) {
              if (!CommitData(n)) {
                session_.ShowError("Unable to write to disk.");
                return fail();
              }
              retries = kRetries;
              if (progress_.Due()) session_.ShowProgress(pos_, static_cast<unsigned>(n));
              if (w.ConsoleCancelledCheap()) {
                w.CancelSequence();
                return fail();
              }
              if (r == kGotCrcE) {
                nextHeader = true;
              } else if (r == kGotCrcQ) {
                w.SendHexHeader(ZACK, pos_);
              } else if (r == kGotCrcW) {
                w.SendHexHeader(ZACK, pos_);
                nextHeader = true;
              }
              continue;
            }
            if (r == ZCAN) {
              session_.ShowError("Transfer cancelled");
              return fail();
            }
            if (r == kTimeout) {
              w.FlowNormal();
              session_.ShowError("Timeout", std::to_string(11 - retries));
              if (--retries < 0) return fail();
              resend = true;
            } else if (r == kAborted) {
              return fail();
            } else {
              if (--retries < 0) return fail();
              w.SendAttention(attn_.data(), attn_.size());
              Resync(resyncing, freeErrors);
              resend = true;
            }
          }
          break;
        }
        case ZEOF:
          if (w.rxPos == pos_ && pos_ >= size_.value_or(0)) {
            // On the disk before the sender hears that it arrived.
            if (!FlushFile() || !file_.Sync()) {
              session_.ShowError("Unable to write to disk.");
              return fail();
            }
            session_.ShowProgress(pos_, 0);
            const std::string eff = session_.EfficiencyFinish(pos_ - start_);
            session_.ShowInfo("Received ", listed_);
            if (!eff.empty()) session_.ShowInfo(eff);
            return Data::kDone;
          }
          session_.ShowError("Nonsense end of file received, ignored.");
          break;
        case kAborted:
          return fail();
        default:
          w.ClearInput();
          return fail();
      }
    }
  }
}

void Receiver::Fail() {
  Wire& w = *wire_;
  if (!w.cancelSent()) w.CancelSequence();
  w.DropOutput();
  if (file_.IsOpen()) {
    // What arrived intact stays on disk, stamped, for a later resume.
    FlushFile();
    std::optional<std::uint32_t> stamp;
    if (mtime_) stamp = UnixToDosTime(*mtime_);
    file_.Close(stamp);
    session_.DropReceived(listed_);
  }
}

}  // namespace vntx::transfer::zmodem
