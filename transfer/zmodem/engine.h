// The Zmodem sender and receiver engines, run inside a FERRIX session.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "transfer/files.h"
#include "transfer/protocols.h"
#include "transfer/session.h"
#include "transfer/zmodem/wire.h"

namespace vntx::transfer::zmodem {

// The wire's messages go to the status window.
class SessionMessages : public Messages {
 public:
  explicit SessionMessages(Session& s) : s_(s) {}
  void Info(std::string_view a, std::string_view b) override { s_.ShowInfo(a, b); }
  void Error(std::string_view a, std::string_view b) override { s_.ShowError(a, b); }

 private:
  Session& s_;
};

// The status window shows progress no faster than a person can read it:
// a redraw per subpacket would cost more than moving the data.
class ProgressThrottle {
 public:
  bool Due();

 private:
  std::uint64_t nextMs_ = 0;
};

// What a received ZFILE subpacket says.
struct FileOffer {
  std::string name;                    // as sent, up to the first blank or 00h
  std::optional<std::uint64_t> size;   // decimal field
  std::optional<std::uint32_t> mtime;  // octal field, seconds since 1970
};
FileOffer ParseFileOffer(const std::uint8_t* data, std::size_t n);
// The name this engine stores an offered name under (before the safety
// rules): "badzfile.$$$" for 15 characters or more, the part after the last
// ":" or "\", at most 16 characters.
std::string EngineName(const std::string& offered);

// The ZFILE subpacket of a file: name, 00h, size, blank, octal time, blank,
// octal mode 100400, 00h.
std::string BuildFileOffer(const std::string& name, std::uint32_t size, std::uint32_t mtime);

class Receiver {
 public:
  // `flags`: the capabilities our ZRINIT offers (tests leave out CRC-32).
  explicit Receiver(Session& session, std::uint8_t flags = kCanFdx | kCanOvio | kCanFc32);
  bool Run(const std::string& uploadDir);
  // A header with a 32-bit CRC came in this run.
  bool SawCrc32() const { return wire_->sawCrc32; }

 private:
  enum class Sync { kFile, kDone, kFail };
  Sync Synchronise(bool first);
  void ClosingExchange();
  // One offered file: true to go on with the session.
  bool TakeFile(const std::string& uploadDir);
  void Answer(int type);
  enum class Data { kDone, kFail };
  Data ReceiveData();
  void Resync(bool& resyncing, int& freeErrors);
  // Room for one subpacket after the data not yet on disk; CommitData
  // takes n bytes received there (false: past the announced size, or the
  // disk refused them).
  std::uint8_t* DataSlot();
  bool CommitData(std::size_t n);
  bool FlushFile();
  void Fail();

  Session& session_;
  std::uint8_t flags_;
  SessionMessages messages_;
  std::unique_ptr<Wire> wire_;
  std::vector<std::uint8_t> data_;
  std::vector<std::uint8_t> attn_;
  ProgressThrottle progress_;

  // The file being received.
  ReceiveFile file_;
  std::string listed_;
  std::optional<std::uint32_t> mtime_;
  std::optional<std::uint64_t> size_;
  std::uint32_t pos_ = 0;
  std::uint32_t start_ = 0;
  std::vector<std::uint8_t> pending_;  // received data not yet on disk
  std::size_t pendingLen_ = 0;
};

class Sender {
 public:
  explicit Sender(Session& session);
  ZmodemSendResult Send(const std::string& path, bool first);
  void EndSession();

 private:
  bool StartSession();
  int Offer(const std::string& offer);
  int SendData();
  int Synchronise(int answer);
  int GetAnswer(int tries, bool keepInput = false, bool passGarbled = false);
  int ConfirmEnd();
  int TakeResend(std::uint32_t pos);
  int StreamFrom();
  int AwaitAcknowledgement(std::uint32_t from);
  unsigned LineTenths(std::uint64_t bytes) const;
  std::uint64_t AnswerBytes() const;
  void TakeConfirmation(std::uint32_t pos);
  bool SeekTo(std::uint32_t pos);
  int TakeInput();
  int AwaitWindow();
  bool AwaitAnswerTo(std::uint64_t bytes);
  int QuickAnswer(int tries = 1);
  void SendOverAndOut();
  void AnswerRepeatedFin();

  Session& session_;
  SessionMessages messages_;
  std::unique_ptr<Wire> wire_;
  ProgressThrottle progress_;
  unsigned fileBase_ = 100;

  SendFile file_;
  std::uint32_t size_ = 0;
  std::uint32_t sendPos_ = 0;
  std::uint32_t startOffset_ = 0;
  std::uint32_t lastSync_ = 0;
  int repeat_ = 10;
  std::size_t length_ = 1024;
  unsigned goodCount_ = 0;
  unsigned threshold_ = 0;
  bool confirmFirst_ = false;  // the next stream starts with a ZCRCW subpacket
  // After the first resend request of a file the stream runs in a window:
  // every so often a subpacket asks for a confirmation (ZCRCQ), and no more
  // than a window's worth goes out past the last confirmed position.
  bool windowed_ = false;
  std::uint32_t ackedPos_ = 0;
  std::uint32_t askedPos_ = 0;  // where the last ZCRCQ ended
  std::vector<std::uint8_t> block_;  // one subpacket of file data
};

}  // namespace vntx::transfer::zmodem
