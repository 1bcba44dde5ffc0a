// NetBIOS sessions over TCP (the session service of RFC 1001/1002).
//
// The node manager talks to the snooper on each node through two NetBIOS
// sessions. Here a session is a TCP connection that opens with a SESSION
// REQUEST naming the called and the calling NetBIOS name (16 bytes each,
// blank padded, first-level encoded) and is answered by a positive or a
// negative response; after that every send is one SESSION MESSAGE of at
// most 128 KB - 1 (a 17-bit length). Keep-alives are skipped. Adding and
// deleting names is purely local, so the caller never listens.
//
//   netbios::Session s;
//   auto r = s.Call("192.168.1.23", 139, "SNOOPERCH17", "MANAGERCH1", 10000);
//   if (r != netbios::Result::kOk) ...r names the failure like an NCB code...
//   s.Send("\x05");                       // one message
//   std::string m;
//   r = s.Receive(&m, 10000, 1);          // one message of at most 1 byte
//   ...
//   // Without waiting: feed what has arrived, take a whole message if any.
//   pollfd p{s.fd(), POLLIN, 0}; poll(&p, 1, -1);
//   r = s.ReadAvailable();  if (auto msg = s.TakeMessage()) ...
//   s.HangUp();
//
// The frame codec (EncodeName, DecodeName, SessionRequest, FrameParser) is
// shared with the test node, which does listen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vntx::netbios {

inline constexpr int kSessionPort = 139;
inline constexpr std::size_t kNameLength = 16;
inline constexpr std::size_t kMaxMessage = 0x1FFFF;  // 17-bit length field

// Packet types of the session service.
namespace packet {
inline constexpr std::uint8_t kMessage = 0x00;
inline constexpr std::uint8_t kRequest = 0x81;
inline constexpr std::uint8_t kPositive = 0x82;
inline constexpr std::uint8_t kNegative = 0x83;
inline constexpr std::uint8_t kRetarget = 0x84;
inline constexpr std::uint8_t kKeepAlive = 0x85;
}  // namespace packet

// Error codes of a negative response.
namespace refusal {
inline constexpr std::uint8_t kNotListening = 0x80;  // not listening on called name
inline constexpr std::uint8_t kNoCaller = 0x81;      // not listening for calling name
inline constexpr std::uint8_t kNameNotPresent = 0x82;
inline constexpr std::uint8_t kInsufficientResources = 0x83;
}  // namespace refusal

// Outcome of a session operation, numbered like the NCB return codes that
// the node manager's boxes were written for.
enum class Result : std::uint8_t {
  kOk = 0x00,
  kTimeout = 0x05,        // command timed out
  kClosed = 0x0A,         // session closed by the other side
  kMessageTooLong = 0x06, // message larger than the receiver allows
  kNoAnswer = 0x14,       // called name not found (nobody at that address)
  kRefused = 0x12,        // session open rejected (negative response)
  kAbnormalEnd = 0x18,    // session ended abnormally (bad framing, reset)
  kNoSession = 0x08,      // no session open
};

std::string_view ResultText(Result r);

// A name padded with blanks (or cut) to 16 bytes.
std::string PadName(std::string_view name);
// First-level encoding: a length byte 32, two letters 'A'+nibble per byte
// of the 16-byte name, a zero length byte (no scope).
std::string EncodeName(std::string_view name16);
// Decodes an encoded name at the start of `data`; *used gets its size.
// Nothing for anything but a 32-letter label of 'A'..'P' with an empty
// scope.
std::optional<std::string> DecodeName(std::string_view data, std::size_t* used = nullptr);

// Header of a packet (type, flags with the 17th length bit, 16-bit length).
std::string PacketHeader(std::uint8_t type, std::size_t length);
std::string SessionRequest(std::string_view called, std::string_view calling);

struct Frame {
  std::uint8_t type = 0;
  std::string payload;
};

// Splits a byte stream into session packets. A frame whose length exceeds
// `maxPayload`, or whose flags carry bits other than the length extension,
// makes the parser bad for good: the stream cannot be trusted after it.
class FrameParser {
 public:
  explicit FrameParser(std::size_t maxPayload = kMaxMessage) : max_(maxPayload) {}
  void Feed(std::string_view bytes) { buf_.append(bytes); }
  std::optional<Frame> Next();
  bool Bad() const { return bad_; }
  // Whether Next() has a frame to give (or a fault to find) without more input.
  bool HasFrame() const;
  std::size_t Buffered() const { return buf_.size(); }
  void SetMaxPayload(std::size_t max) { max_ = max; }

 private:
  std::string buf_;
  std::size_t max_;
  bool bad_ = false;
};

// The request's called and calling names, or nothing for a malformed one.
struct RequestNames {
  std::string called, calling;
};
std::optional<RequestNames> ParseSessionRequest(std::string_view payload);

class Session {
 public:
  Session() = default;
  ~Session() { HangUp(); }
  Session(Session&& o) noexcept;
  Session& operator=(Session&& o) noexcept;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Connects and asks for a session with `called` from `calling` (padded to
  // 16 bytes here). `timeoutMs` bounds the connect and the answer and stays
  // the send and receive timeout of the session.
  Result Call(const std::string& host, int port, std::string_view called,
              std::string_view calling, int timeoutMs);
  bool Open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void SetTimeout(int ms) { timeoutMs_ = ms; }
  int Timeout() const { return timeoutMs_; }

  // One message; waits at most the session timeout for the socket.
  Result Send(std::string_view message);
  // Waits for one message of at most maxLen bytes (kMessageTooLong ends
  // the session: the rest of it cannot be skipped safely).
  Result Receive(std::string* out, int timeoutMs, std::size_t maxLen = kMaxMessage);
  // Reads whatever is there without waiting; kClosed or kAbnormalEnd when
  // the session ended.
  Result ReadAvailable();
  // A whole message received so far, keep-alives skipped.
  std::optional<std::string> TakeMessage();
  // Whether a whole frame is buffered already (no need to wait for one).
  bool HasMessage() const { return parser_.HasFrame(); }
  // Waits up to timeoutMs for the other side to close the session: true
  // when it did (data arriving meanwhile is dropped).
  bool WaitForClose(int timeoutMs);
  void SetMaxMessage(std::size_t max) { parser_.SetMaxPayload(max); }
  // Whether the peer broke the framing (or sent more than the maximum):
  // nothing more can be taken from this session.
  bool Broken() const { return parser_.Bad(); }
  void HangUp();

 private:
  Result Fail(Result r);
  int fd_ = -1;
  int timeoutMs_ = 10000;
  FrameParser parser_;
};

}  // namespace vntx::netbios
