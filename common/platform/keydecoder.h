// Bytes from a terminal to BIOS key codes, without a terminal database.
//
// Understands what xterm, tmux, screen, PuTTY, rxvt, the Linux console and
// kitty-protocol terminals send: plain and UTF-8 characters (mapped to
// CP437), C0 controls, ESC-prefixed Alt keys, CSI and SS3 sequences with
// modifier parameters, "CSI n ~" keys, the Linux console's "ESC [ [ A"
// F1..F5, xterm's modifyOtherKeys ("CSI 27;m;c ~"), the "CSI c;m u" form,
// the kitty keyboard protocol (event types, modifier keys alone, associated
// text), SGR 1006 mouse reports and bracketed paste. Terminal replies
// (device attributes, cursor position, kitty flags, mode reports, focus)
// come out as replies, never as keys.
//
//   KeyDecoder d;
//   d.Feed("\x1b[1;5D");          // Ctrl-Left
//   while (auto e = d.Next()) ... e->input.key == key::kCtrlLeft
//   if (d.NeedsTimeout()) { wait kEscDelayMs for more; if none: d.Timeout(); }
//
// A lone ESC is Esc only when nothing follows it within the short delay
// (terminals send a whole sequence in one write, so the delay is only
// noticed on a lone Esc, and kitty-protocol terminals need none).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/inputevent.h"

namespace vntx {

inline constexpr int kEscDelayMs = 40;

struct DecodedEvent {
  enum class Type { kInput, kKittyFlags, kDeviceAttributes, kCursorPosition, kOtherReply };
  Type type = Type::kInput;
  InputEvent input;
  int values[2] = {0, 0};  // kitty flags; cursor row, column
  std::string raw;         // the bytes it came from
};

// A character with no CP437 code (see key::kNoCp437).
inline bool IsNoCp437(const InputEvent& e) { return e.kind == InputEvent::Kind::kKey && e.key == 0; }

class KeyDecoder {
 public:
  // Which reading of the few codes that terminals disagree on.
  enum class Flavour { kXterm, kLinux, kRxvt };
  static Flavour FlavourFromTerm(std::string_view term);

  explicit KeyDecoder(Flavour f = Flavour::kXterm, Charset cs = Charset::kUtf8)
      : flavour_(f), charset_(cs) {}

  void Feed(std::string_view bytes);
  // Nothing more came within the delay: what is buffered is taken as typed
  // (a lone ESC is Esc, a cut sequence its plain keys).
  void Timeout();
  bool NeedsTimeout() const { return !buf_.empty(); }
  std::optional<DecodedEvent> Next();

  // Expect a cursor position report (so that "CSI r;c R" is not Shift-F3).
  void ExpectCursorReport() { ++expectCpr_; }
  // Modifier keys held, as far as the kitty protocol told (BIOS flags).
  std::uint16_t KittyModifiers() const { return kittyMods_; }
  bool KittyModifiersSeen() const { return kittySeenModKeys_; }

 private:
  struct Csi {
    char prefix = 0;  // '<', '?', '>', '=' or 0
    std::vector<std::vector<long>> params;  // each with ':' sub-parameters
    std::string intermediates;
    char final = 0;
  };
  // Returns bytes used: 0 incomplete, or >0.
  std::size_t ParseOne(std::string_view s, bool flushing);
  std::size_t ParseEsc(std::string_view s, bool flushing);
  std::size_t ParseCsi(std::string_view s, std::size_t start, bool alt, bool flushing);
  std::size_t ParseSs3(std::string_view s, std::size_t start, bool alt, bool flushing);
  void HandleCsi(const Csi& c, bool alt);
  void HandleKitty(const Csi& c, bool alt);
  void EmitKey(KeyCode k, std::uint16_t flags);
  void EmitNoCp437(std::uint16_t flags);
  void EmitChar(char32_t u, int mods);  // mods: 1 shift, 2 alt, 4 ctrl
  void EmitFunctional(int fn, int mods);
  void EmitReply(DecodedEvent::Type t, int a = 0, int b = 0);
  void EmitControl(unsigned char c, bool alt);

  Flavour flavour_;
  Charset charset_;
  std::string buf_;
  std::deque<DecodedEvent> out_;
  int expectCpr_ = 0;
  std::uint16_t kittyMods_ = 0;
  bool kittySeenModKeys_ = false;
  bool inPaste_ = false;
};

}  // namespace vntx
