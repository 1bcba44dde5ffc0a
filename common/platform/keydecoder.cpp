/*
 * Turns a terminal's byte stream into key, mouse, modifier and reply events. Feed collects bytes
 * in buf_ and has ParseOne cut one character or sequence at a time off the front; a result of 0
 * means that more bytes are needed. The caller has to call Timeout when none follow, or a lone ESC
 * stays in the buffer and the Esc key is not reported. The parsers reduce a sequence to an Fn
 * number or a character plus modifier bits, EmitFunctional and EmitChar map these to BIOS codes,
 * and Next hands out the queued events in order.
 */
#include "keydecoder.h"

#include <algorithm>

namespace vntx {
namespace {

// Modifier bits as terminals count them (parameter minus one).
constexpr int kModShift = 1, kModAlt = 2, kModCtrl = 4;
// Longest control sequence and string a terminal sends us; longer ones are
// garbage and dropped.
constexpr std::size_t kMaxCsi = 64;
constexpr std::size_t kMaxString = 4096;

// Identifies a key apart from its modifiers. Values below kFnF1 are looked up in NavFor; from
// kFnF1 on the distance to it is the function key number less one.
enum Fn {
  kFnNone = 0, kFnUp, kFnDown, kFnRight, kFnLeft, kFnHome, kFnEnd, kFnPgUp, kFnPgDn,
  kFnIns, kFnDel, kFnCenter, kFnTab, kFnEnter, kFnEsc, kFnBackspace,
  kFnF1 = 100,  // F1..F12 are kFnF1 + 0..11
};

// There is no Shift column: a shifted navigation key keeps its plain code and differs in the
// flags. Shift-Tab is the exception, made in EmitFunctional.
struct NavCodes {
  KeyCode plain, ctrl, alt;
};

NavCodes NavFor(int fn) {
  switch (fn) {
    case kFnUp: return {key::kUp, key::kCtrlUp, key::kAltUp};
    case kFnDown: return {key::kDown, key::kCtrlDown, key::kAltDown};
    case kFnLeft: return {key::kLeft, key::kCtrlLeft, key::kAltLeft};
    case kFnRight: return {key::kRight, key::kCtrlRight, key::kAltRight};
    case kFnHome: return {key::kHome, key::kCtrlHome, key::kAltHome};
    case kFnEnd: return {key::kEnd, key::kCtrlEnd, key::kAltEnd};
    case kFnPgUp: return {key::kPgUp, key::kCtrlPgUp, key::kAltPgUp};
    case kFnPgDn: return {key::kPgDn, key::kCtrlPgDn, key::kAltPgDn};
    case kFnIns: return {key::kIns, key::kCtrlIns, key::kAltIns};
    case kFnDel: return {key::kDel, key::kCtrlDel, key::kAltDel};
    // Alt falls back to the plain code here, so just the Alt flag tells the two apart.
    case kFnCenter: return {key::kCenter, 0x8F00, key::kCenter};
    case kFnTab: return {key::kTab, key::kCtrlTab, key::kAltTab};
    case kFnEnter: return {key::kEnter, key::kCtrlEnter, key::kAltEnter};
    case kFnEsc: return {key::kEsc, key::kEsc, key::kAltEsc};
    case kFnBackspace: return {key::kBackspace, key::kCtrlBackspace, key::kAltBackspace};
    // Zero codes make EmitKey drop the key.
    default: return {0, 0, 0};
  }
}

// The terminal's modifier bits do not say which Shift key is held, so it is reported as the left
// one. A test against kbflag::kShift matches either side.
std::uint16_t FlagsFor(int mods) {
  std::uint16_t f = 0;
  if (mods & kModShift) f |= kbflag::kLeftShift;
  if (mods & kModCtrl) f |= kbflag::kCtrl;
  if (mods & kModAlt) f |= kbflag::kAlt;
  return f;
}

// Functional key of a "CSI n ~" number.
int TildeKey(long n, KeyDecoder::Flavour fl, int* extraMods) {
  // The numbering has gaps, so each run has its own base: 11 to 15 are F1 to F5, 17 to 21 are F6
  // to F10. For example 18 gives kFnF1 + 5 + 1, which is F7.
  switch (n) {
    case 1: case 7: return kFnHome;
    case 2: return kFnIns;
    case 3: return kFnDel;
    case 4: case 8: return kFnEnd;
    case 5: return kFnPgUp;
    case 6: return kFnPgDn;
    case 11: case 12: case 13: case 14: case 15: return kFnF1 + static_cast<int>(n - 11);
    case 17: case 18: case 19: case 20: case 21: return kFnF1 + 5 + static_cast<int>(n - 17);
    case 23: case 24:
      // The Linux console and rxvt send Shift-F1/F2 as what xterm calls F11/F12.
      if (fl != KeyDecoder::Flavour::kXterm) {
        *extraMods |= kModShift;
        return kFnF1 + static_cast<int>(n - 23);
      }
      return kFnF1 + 10 + static_cast<int>(n - 23);
    // Shift-F3..F10 of the Linux console and rxvt (their F13..F20).
    case 25: case 26: *extraMods |= kModShift; return kFnF1 + 2 + static_cast<int>(n - 25);
    case 28: case 29: *extraMods |= kModShift; return kFnF1 + 4 + static_cast<int>(n - 28);
    case 31: case 32: case 33: case 34:
      *extraMods |= kModShift;
      return kFnF1 + 6 + static_cast<int>(n - 31);
    default: return kFnNone;
  }
}

// Functional key of a kitty private-use code.
int KittyFunctional(long code, char32_t* keypadChar) {
  // A keypad key that types a character is returned through keypadChar with result 0; the others
  // return an Fn number. The caller must therefore look at keypadChar when the result is 0. Code
  // 57404 gives '5'.
  if (code >= 57399 && code <= 57408) { *keypadChar = U'0' + static_cast<char32_t>(code - 57399); return 0; }
  switch (code) {
    case 57409: *keypadChar = U'.'; return 0;
    case 57410: *keypadChar = U'/'; return 0;
    case 57411: *keypadChar = U'*'; return 0;
    case 57412: *keypadChar = U'-'; return 0;
    case 57413: *keypadChar = U'+'; return 0;
    case 57415: *keypadChar = U'='; return 0;
    case 57414: return kFnEnter;
    case 57417: return kFnLeft;
    case 57418: return kFnRight;
    case 57419: return kFnUp;
    case 57420: return kFnDown;
    case 57421: return kFnPgUp;
    case 57422: return kFnPgDn;
    case 57423: return kFnHome;
    case 57424: return kFnEnd;
    case 57425: return kFnIns;
    case 57426: return kFnDel;
    case 57427: return kFnCenter;
    default: return kFnNone;
  }
}

// BIOS flag of a kitty modifier key code (0 when it is not one).
std::uint16_t KittyModifierKey(long code) {
  // Shift keeps its side because the BIOS flags have two bits for it; the codes for Ctrl share one
  // bit, as do those for Alt.
  switch (code) {
    case 57441: return kbflag::kLeftShift;
    case 57447: return kbflag::kRightShift;
    case 57442: case 57448: return kbflag::kCtrl;
    case 57443: case 57449: case 57446: case 57452: return kbflag::kAlt;
    default: return 0;
  }
}

// Reads field i, subfield sub. A missing field and an empty one (stored as -1) both give the
// default, so "CSI ;5A" and "CSI 1;5A" yield the same modifiers.
long Param(const std::vector<std::vector<long>>& p, std::size_t i, long dflt,
           std::size_t sub = 0) {
  if (i >= p.size() || sub >= p[i].size() || p[i][sub] < 0) return dflt;
  return p[i][sub];
}

}  // namespace

KeyDecoder::Flavour KeyDecoder::FlavourFromTerm(std::string_view term) {
  if (term == "linux" || term.starts_with("linux-")) return Flavour::kLinux;
  if (term.starts_with("rxvt")) return Flavour::kRxvt;
  // Any other name, the empty one included, is treated as xterm.
  return Flavour::kXterm;
}

void KeyDecoder::Feed(std::string_view bytes) {
  buf_.append(bytes);
  while (!buf_.empty()) {
    std::size_t before = out_.size();
    std::size_t n = ParseOne(buf_, false);
    // The unfinished start of a sequence stays in buf_ and is parsed again from its first byte
    // when more arrives.
    if (n == 0) break;
    // Every event from this step gets the same raw bytes. They must be copied before the erase
    // below removes them.
    for (std::size_t i = before; i < out_.size(); ++i) out_[i].raw = buf_.substr(0, n);
    buf_.erase(0, n);
  }
}

void KeyDecoder::Timeout() {
  // A loop, because settling the first piece can leave bytes that form further events: ESC
  // followed by a malformed byte gives Esc first, and the byte is then read by itself.
  while (!buf_.empty()) {
    std::size_t before = out_.size();
    std::size_t n = ParseOne(buf_, true);
    if (n == 0) n = 1;  // cannot happen when flushing; stay safe
    for (std::size_t i = before; i < out_.size(); ++i) out_[i].raw = buf_.substr(0, n);
    buf_.erase(0, n);
  }
}

std::optional<DecodedEvent> KeyDecoder::Next() {
  if (out_.empty()) return std::nullopt;
  DecodedEvent e = out_.front();
  out_.pop_front();
  return e;
}

void KeyDecoder::EmitKey(KeyCode k, std::uint16_t flags) {
  // Callers rely on this to drop combinations without a code, such as those for which NavFor
  // returns zeros.
  if (k == 0) return;
  DecodedEvent e;
  e.input = InputEvent::Key(k, flags);
  out_.push_back(e);
}

// EmitKey takes code 0 for "no key"; this is a key, one without a code.
void KeyDecoder::EmitNoCp437(std::uint16_t flags) {
  DecodedEvent e;
  e.input = InputEvent::Key(key::kNoCp437, flags);
  out_.push_back(e);
}

void KeyDecoder::EmitReply(DecodedEvent::Type t, int a, int b) {
  DecodedEvent e;
  e.type = t;
  e.values[0] = a;
  e.values[1] = b;
  out_.push_back(e);
}

void KeyDecoder::EmitFunctional(int fn, int mods) {
  std::uint16_t flags = FlagsFor(mods);
  if (fn >= kFnF1 && fn < kFnF1 + 12) {
    int n = fn - kFnF1 + 1;
    // One code can express one modifier, so Alt beats Ctrl and Ctrl beats Shift; the flags still
    // carry them all. Ctrl-Shift-F1 (mods 5) gets the Ctrl-F1 code 0x5E00 with flags 0x06.
    KeyCode k = (mods & kModAlt)    ? key::AltFKey(n)
                : (mods & kModCtrl) ? key::CtrlFKey(n)
                : (mods & kModShift) ? key::ShiftFKey(n)
                                     : key::FKey(n);
    EmitKey(k, flags);
    return;
  }
  NavCodes c = NavFor(fn);
  KeyCode k = (mods & kModAlt) ? c.alt : (mods & kModCtrl) ? c.ctrl : c.plain;
  // Shift alone selects this code. With Ctrl or Alt held as well, the Ctrl or Alt code chosen
  // above stands.
  if (fn == kFnTab && (mods & kModShift) && !(mods & (kModAlt | kModCtrl))) k = key::kShiftTab;
  EmitKey(k, flags);
}

void KeyDecoder::EmitChar(char32_t u, int mods) {
  std::uint16_t flags = FlagsFor(mods);
  // These must be taken out before the general control test below, which would pass on the Alt bit
  // alone and lose Shift and Ctrl.
  switch (u) {  // keys that arrive as their control code
    case 9: EmitFunctional(kFnTab, mods); return;
    case 13: EmitFunctional(kFnEnter, mods); return;
    case 27: EmitFunctional(kFnEsc, mods); return;
    case 8: case 127: EmitFunctional(kFnBackspace, mods); return;
    default: break;
  }
  if (u < 32) {  // a control character reported with modifiers
    EmitControl(static_cast<unsigned char>(u), (mods & kModAlt) != 0);
    return;
  }
  if (mods & kModAlt) {
    // The range test comes before the cast because narrowing could turn a large code point into a
    // letter: U+0161 would become 0x61, 'a'. A character without an Alt code falls through and is
    // sent as itself with the Alt flag.
    KeyCode k = u < 128 ? key::AltChar(static_cast<char>(u)) : 0;
    if (k) { EmitKey(k, flags); return; }
  }
  if ((mods & kModCtrl) && u < 128) {
    char c = static_cast<char>(u);
    // Both cases give the same control code: 'c' and 'C' are 3. Shift remains visible in the
    // flags.
    if (c >= 'a' && c <= 'z') { EmitKey(static_cast<KeyCode>(c - 'a' + 1), flags); return; }
    if (c >= 'A' && c <= 'Z') { EmitKey(static_cast<KeyCode>(c - 'A' + 1), flags); return; }
    switch (c) {
      // The digits share the control codes that terminals traditionally send for them, so Ctrl-3
      // is 27, the same as Ctrl-[.
      case '@': case ' ': case '2': EmitKey(key::kCtrlSpace, flags); return;
      case '[': case '3': EmitKey(27, flags); return;
      case '\\': case '4': EmitKey(28, flags); return;
      case ']': case '5': EmitKey(29, flags); return;
      case '^': case '6': EmitKey(30, flags); return;
      case '_': case '-': case '7': EmitKey(31, flags); return;
      case '?': case '8': EmitKey(key::kCtrlBackspace, flags); return;
      default: break;
    }
  }
  auto b = UnicodeToCp437(u);
  // A mapping to 0 would look like "no key" to EmitKey, so it is reported as a character without a
  // code instead.
  if (b && *b != 0) EmitKey(*b, flags);
  else EmitNoCp437(flags);
}

void KeyDecoder::EmitControl(unsigned char c, bool alt) {
  std::uint16_t altFlag = alt ? kbflag::kAlt : 0;
  switch (c) {
    case 0x00: EmitKey(key::kCtrlSpace, kbflag::kCtrl); return;
    // Backspace, Tab, Enter and Esc get no Ctrl flag, since the byte alone does not tell Tab from
    // Ctrl-I. The other control bytes are reported with Ctrl.
    case 0x08: case 0x7F: EmitFunctional(kFnBackspace, alt ? kModAlt : 0); return;
    case 0x09: EmitFunctional(kFnTab, alt ? kModAlt : 0); return;
    case 0x0D: EmitFunctional(kFnEnter, alt ? kModAlt : 0); return;
    case 0x0A: EmitKey(alt ? key::kAltEnter : key::kCtrlEnter, kbflag::kCtrl | altFlag); return;
    case 0x1B: EmitFunctional(kFnEsc, alt ? kModAlt : 0); return;
    default: break;
  }
  if (c >= 1 && c <= 26 && alt) {  // Ctrl-Alt-letter: the BIOS gives the Alt code
    // The letter is rebuilt from the control code: ESC followed by 0x18 (24) gives 'a' + 23 = 'x',
    // hence Alt-X, 0x2D00, with both flags set.
    EmitKey(key::AltChar(static_cast<char>('a' + c - 1)), kbflag::kCtrl | kbflag::kAlt);
    return;
  }
  EmitKey(c, static_cast<std::uint16_t>(kbflag::kCtrl | altFlag));
}

// Needs at least one byte in s. Returns how many bytes were used up, whether or not they produced
// an event, or 0 to ask for more; 0 is not returned when flushing.
std::size_t KeyDecoder::ParseOne(std::string_view s, bool flushing) {
  auto c = static_cast<unsigned char>(s[0]);
  // ESC is tested before the paste filter because the sequence that ends a paste begins with it;
  // otherwise inPaste_ would stay set.
  if (c == 0x1B) return ParseEsc(s, flushing);
  if (inPaste_ && c < 0x20 && c != '\t') return 1;  // pasted line ends do not press Enter
  if (c < 0x20 || c == 0x7F) {
    EmitControl(c, false);
    return 1;
  }
  if (c < 0x80) {
    EmitKey(c, 0);
    return 1;
  }
  // Without UTF-8 each high byte is a whole character, so there is nothing to wait for. A byte
  // with no CP437 counterpart is dropped.
  if (charset_ != Charset::kUtf8) {
    auto b = Latin1ToCp437(c);
    if (b) EmitKey(*b, 0);
    return 1;
  }
  char32_t u = 0;
  int n = DecodeUtf8(s, &u);
  if (n == 0) return flushing ? s.size() : 0;  // wait for the rest
  if (n < 0) return 1;                           // not UTF-8: dropped
  EmitChar(u, 0);
  return static_cast<std::size_t>(n);
}

std::size_t KeyDecoder::ParseEsc(std::string_view s, bool flushing) {
  if (s.size() == 1) {
    // A lone ESC may be the Esc key or the start of a sequence whose rest is still on its way.
    // Timeout is what decides for the key.
    if (!flushing) return 0;
    EmitKey(key::kEsc, 0);
    return 1;
  }
  auto c = static_cast<unsigned char>(s[1]);
  if (c == '[') return ParseCsi(s, 2, false, flushing);
  if (c == 'O') return ParseSs3(s, 2, false, flushing);
  if (c == ']' || c == 'P' || c == '_') {
    // Replies in string form: OSC (ESC ] digit), DCS (ESC P followed by a
    // digit, '>', '!' or '|') and APC (ESC _ G). Anything else is Alt-key.
    if (s.size() == 2) {
      // When flushing, the two bytes fall through to the Alt-key case below, so "ESC P" alone
      // becomes Alt-P.
      if (!flushing) return 0;
    } else {
      char n = s[2];
      bool str = (c == ']' && n >= '0' && n <= '9') ||
                 (c == 'P' && ((n >= '0' && n <= '9') || n == '>' || n == '!' || n == '|')) ||
                 (c == '_' && n == 'G');
      if (str) {
        // A string that runs on past kMaxString bytes is garbage: that
        // much of it is dropped, however the bytes arrived.
        for (std::size_t i = 3; i < std::min(s.size(), kMaxString); ++i) {
          // The string ends with BEL or with ESC and a backslash. The terminator is counted in the
          // result, or it would be read next as a key. An ESC at the very end of the data matches
          // neither, and the search is repeated when the next byte comes.
          if (s[i] == '\x07') { EmitReply(DecodedEvent::Type::kOtherReply); return i + 1; }
          if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '\\') {
            EmitReply(DecodedEvent::Type::kOtherReply);
            return i + 2;
          }
        }
        if (s.size() > kMaxString) return kMaxString;
        return flushing ? s.size() : 0;
      }
    }
  }
  if (c == 0x1B) {
    // ESC ESC [ ... : the Alt form of a sequence (screen, rxvt, PuTTY).
    if (s.size() >= 3 && s[2] == '[') return ParseCsi(s, 3, true, flushing);
    if (s.size() >= 3 && s[2] == 'O') return ParseSs3(s, 3, true, flushing);
    // The third byte decides whether this is the Alt form of a sequence or a separate Esc key.
    if (s.size() == 2 && !flushing) return 0;
    EmitKey(key::kEsc, 0);
    // One byte is used, so the second ESC is looked at again and may begin a sequence of its own.
    return 1;
  }
  if (c < 0x20 || c == 0x7F) {
    EmitControl(c, true);
    return 2;
  }
  if (c < 0x80) {
    // A terminal sends Alt-X as ESC and 'x'. EmitChar finds the Alt code 0x2D00, or keeps the
    // character with the Alt flag if it has none.
    EmitChar(c, kModAlt);
    return 2;
  }
  // Alt with a UTF-8 character.
  char32_t u = 0;
  int n = charset_ == Charset::kUtf8 ? DecodeUtf8(s.substr(1), &u) : 1;
  // Outside UTF-8 the byte's value is taken as the code point, with length 1.
  if (charset_ != Charset::kUtf8) u = c;
  if (n == 0 && !flushing) return 0;
  if (n <= 0) {
    EmitKey(key::kEsc, 0);
    // The byte after ESC did not decode, so ESC counts as the Esc key and the rest is parsed
    // afresh.
    return 1;
  }
  auto b = UnicodeToCp437(u);
  if (b && *b != 0) EmitKey(*b, kbflag::kAlt);
  else EmitNoCp437(kbflag::kAlt);
  return 1 + static_cast<std::size_t>(n);
}

// start is the index just after the introducer: 2 for "ESC [", 3 for "ESC ESC [", where alt is
// true. Returning start therefore uses up the introducer alone.
std::size_t KeyDecoder::ParseCsi(std::string_view s, std::size_t start, bool alt, bool flushing) {
  std::size_t i = start;
  // The Linux console's F1..F5: ESC [ [ A..E.
  if (i < s.size() && s[i] == '[') {
    if (i + 1 >= s.size()) {
      if (!flushing) return 0;
      EmitChar('[', kModAlt);
      return start;
    }
    char f = s[i + 1];
    if (f >= 'A' && f <= 'E') EmitFunctional(kFnF1 + (f - 'A'), alt ? kModAlt : 0);
    // The letter is used up even when it is outside A to E, so that it is not typed as text.
    return i + 2;
  }
  Csi csi;
  if (i < s.size() && (s[i] == '<' || s[i] == '?' || s[i] == '>' || s[i] == '=')) csi.prefix = s[i++];
  // One group exists from the beginning, so back() is valid even when the sequence has no
  // parameters.
  csi.params.emplace_back();
  bool haveDigit = false;
  long cur = -1;
  // A sequence that runs on past kMaxCsi bytes is garbage: that much of it
  // is dropped, however the bytes arrived (in one piece or one by one).
  for (; i < std::min(s.size(), start + kMaxCsi); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c >= '0' && c <= '9') {
      cur = (cur < 0 ? 0 : cur) * 10 + (c - '0');
      // The cap keeps the next multiplication by ten within a 32-bit long, however many digits
      // arrive.
      if (cur > 10000000) cur = 10000000;
      haveDigit = true;
    } else if (c == ';' || c == ':') {
      // A semicolon opens a new group and a colon stays in the current one: "1;5:3" becomes {1},
      // {5, 3}. A field without digits is stored as -1, which Param replaces by its default.
      csi.params.back().push_back(cur);
      cur = -1;
      if (c == ';') csi.params.emplace_back();
    } else if (c >= 0x20 && c <= 0x2F) {
      csi.intermediates += static_cast<char>(c);
    } else if (c >= 0x40 && c <= 0x7E) {
      csi.params.back().push_back(cur);
      csi.final = static_cast<char>(c);
      break;
    } else if (c >= 0x3C && c <= 0x3F) {
      // private markers in the middle: keep parsing, the sequence is odd
    } else {
      // A control byte inside a sequence: the sequence was cut off. What
      // came so far is dropped; the byte is read again on its own.
      return i;
    }
  }
  (void)haveDigit;
  if (csi.final == 0) {
    if (s.size() > start + kMaxCsi) return start + kMaxCsi;  // runaway
    if (!flushing) return 0;
    if (s.size() == start) {  // "ESC [" alone: Alt-[
      EmitChar('[', kModAlt);
      return start;
    }
    return s.size();  // a cut sequence is dropped, never typed
  }
  std::size_t used = i + 1;
  // X10 mouse: ESC [ M and three bytes.
  if (csi.final == 'M' && csi.prefix == 0 && csi.params.size() == 1 && csi.params[0][0] < 0 &&
      csi.intermediates.empty()) {
    // The three bytes follow the final M and are not part of the sequence proper, so their arrival
    // has to be awaited separately.
    if (s.size() < used + 3) return flushing ? s.size() : 0;
    // Each byte is sent with 32 added: a space means button value 0 and '!' means column or row 1.
    // The low two bits give the button, with 3 standing for a release.
    int b = static_cast<unsigned char>(s[used]) - 32;
    DecodedEvent e;
    e.input.kind = InputEvent::Kind::kMouse;
    e.input.mouse = {static_cast<unsigned char>(s[used + 1]) - 32,
                     static_cast<unsigned char>(s[used + 2]) - 32, b & 3, (b & 3) != 3};
    // Bit 32 marks motion; such a report is used up without an event.
    if ((b & 32) == 0) out_.push_back(e);
    return used + 3;
  }
  HandleCsi(csi, alt);
  return used;
}

std::size_t KeyDecoder::ParseSs3(std::string_view s, std::size_t start, bool alt, bool flushing) {
  std::size_t i = start;
  long mod = -1;
  while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) {
    // A modifier has one or two digits; longer numbers saturate.
    if (s[i] != ';') mod = std::min((mod < 0 ? 0 : mod) * 10 + (s[i] - '0'), 1000000L);
    ++i;
  }
  if (i >= s.size()) {
    if (!flushing) return 0;
    if (i == start) {  // "ESC O" alone: Alt-O
      EmitChar('O', kModAlt);
      return start;
    }
    return s.size();
  }
  char f = s[i];
  // The number sent is one more than the modifier bits: 5 means 4, which is Ctrl, so "ESC O 5 P"
  // is Ctrl-F1.
  int mods = (mod > 1 ? static_cast<int>(mod - 1) : 0) | (alt ? kModAlt : 0);
  switch (f) {
    // Without application cursor mode (we never ask for it) PuTTY sends
    // Ctrl-arrows in this form.
    case 'A': EmitFunctional(kFnUp, mods | (mod < 0 ? kModCtrl : 0)); break;
    // A digit states the modifiers itself, so Ctrl is added when there is none: "ESC O B" is
    // Ctrl-Down, "ESC O 2 B" is Shift-Down.
    case 'B': EmitFunctional(kFnDown, mods | (mod < 0 ? kModCtrl : 0)); break;
    case 'C': EmitFunctional(kFnRight, mods | (mod < 0 ? kModCtrl : 0)); break;
    case 'D': EmitFunctional(kFnLeft, mods | (mod < 0 ? kModCtrl : 0)); break;
    case 'a': EmitFunctional(kFnUp, mods | kModCtrl); break;  // rxvt
    case 'b': EmitFunctional(kFnDown, mods | kModCtrl); break;
    case 'c': EmitFunctional(kFnRight, mods | kModCtrl); break;
    case 'd': EmitFunctional(kFnLeft, mods | kModCtrl); break;
    case 'H': EmitFunctional(kFnHome, mods); break;
    case 'F': EmitFunctional(kFnEnd, mods); break;
    case 'E': EmitFunctional(kFnCenter, mods); break;
    case 'P': case 'Q': case 'R': case 'S': EmitFunctional(kFnF1 + (f - 'P'), mods); break;
    case 'M': EmitFunctional(kFnEnter, mods); break;
    // The keypad's character keys are sent without flags. Digits follow in the default case, where
    // 'p' is '0' and 't' is '4'.
    case 'j': EmitKey('*', 0); break;
    case 'k': EmitKey('+', 0); break;
    case 'l': EmitKey(',', 0); break;
    case 'm': EmitKey('-', 0); break;
    case 'n': EmitKey('.', 0); break;
    case 'o': EmitKey('/', 0); break;
    default:
      if (f >= 'p' && f <= 'y') EmitKey(static_cast<KeyCode>('0' + (f - 'p')), 0);
      else if (i == start) {  // ESC O followed by something else: Alt-O
        EmitChar('O', kModAlt);
        // The byte after the O is left in place and read again as input of its own.
        return start;
      }
      break;
  }
  return i + 1;
}

void KeyDecoder::HandleCsi(const Csi& c, bool alt) {
  const auto& p = c.params;
  long p0 = Param(p, 0, -1);
  long rawMods = Param(p, 1, 1);
  long event = Param(p, 1, 1, 1);
  // The mask keeps Shift, Alt and Ctrl and removes higher bits such as the lock keys. "CSI 1;5A"
  // has 5 - 1 = 4, Ctrl, and so gives Ctrl-Up, 0x8D00.
  int mods = static_cast<int>((rawMods > 1 ? rawMods - 1 : 0) & 7) | (alt ? kModAlt : 0);

  // Replies to our queries.
  if (c.prefix == '?' && c.final == 'u') { EmitReply(DecodedEvent::Type::kKittyFlags, static_cast<int>(p0 < 0 ? 0 : p0)); return; }
  if (c.prefix == '?' && c.final == 'c') { EmitReply(DecodedEvent::Type::kDeviceAttributes); return; }
  if (c.final == 'c' || c.final == 'n' || c.final == 't' || c.final == 'x' ||
      (c.final == 'y' && c.intermediates == "$")) {
    EmitReply(DecodedEvent::Type::kOtherReply);
    return;
  }
  if (c.final == 'R') {
    // F3 with a modifier and a cursor position report look alike. While expectCpr_ is above 0,
    // "CSI 1;2R" is row 1, column 2, and each report counts it down; at 0 the same bytes are
    // Shift-F3.
    bool isKey = c.prefix == 0 && expectCpr_ == 0 && (p0 < 0 || p0 == 1);
    if (!isKey) {
      if (expectCpr_ > 0) --expectCpr_;
      EmitReply(DecodedEvent::Type::kCursorPosition, static_cast<int>(p0),
                static_cast<int>(Param(p, 1, 1)));
      return;
    }
  }
  if (c.prefix == '<' && (c.final == 'M' || c.final == 'm')) {
    long b = p0 < 0 ? 0 : p0;
    if (b & 32) return;  // motion
    DecodedEvent e;
    e.input.kind = InputEvent::Kind::kMouse;
    // Bit 64 marks the wheel, whose low bit gives the direction: 65 is wheel down. A final M is a
    // press and m a release, so the button is known in both cases. "CSI <0;10;5M" is a left press
    // at column 10, row 5.
    e.input.mouse = {static_cast<int>(Param(p, 1, 1)), static_cast<int>(Param(p, 2, 1)),
                     static_cast<int>((b & 64) ? 64 + (b & 1) : (b & 3)), c.final == 'M'};
    e.input.flags = FlagsFor(static_cast<int>(((b & 4) ? kModShift : 0) | ((b & 8) ? kModAlt : 0) |
                                              ((b & 16) ? kModCtrl : 0)));
    out_.push_back(e);
    return;
  }
  if (c.prefix != 0) return;  // other private sequences are not keys
  if (c.final == 'u') { HandleKitty(c, alt); return; }
  if (event == 3) return;     // a key released (kitty)

  switch (c.final) {
    case 'A': EmitFunctional(kFnUp, mods); return;
    case 'B': EmitFunctional(kFnDown, mods); return;
    case 'C': EmitFunctional(kFnRight, mods); return;
    case 'D': EmitFunctional(kFnLeft, mods); return;
    case 'H': EmitFunctional(kFnHome, mods); return;
    case 'F': EmitFunctional(kFnEnd, mods); return;
    case 'E': EmitFunctional(kFnCenter, mods); return;
    case 'G': EmitFunctional(kFnCenter, mods); return;  // PuTTY keypad 5
    case 'P': case 'Q': case 'R': case 'S': EmitFunctional(kFnF1 + (c.final - 'P'), mods); return;
    // The sequence itself stands for Shift-Tab, so the flag is set here without looking at the
    // parameters.
    case 'Z': EmitKey(key::kShiftTab, kbflag::kLeftShift); return;
    case 'a': EmitFunctional(kFnUp, mods | kModShift); return;  // rxvt Shift-arrows
    case 'b': EmitFunctional(kFnDown, mods | kModShift); return;
    case 'c': EmitFunctional(kFnRight, mods | kModShift); return;
    case 'd': EmitFunctional(kFnLeft, mods | kModShift); return;
    case 'I': case 'O': return;  // focus in/out
    case '~': case '$': case '^': case '@': {
      // 200 and 201 bracket pasted text. In between ParseOne drops control bytes other than Tab.
      if (p0 == 200) { inPaste_ = true; return; }
      if (p0 == 201) { inPaste_ = false; return; }
      if (p0 == 27 && c.final == '~') {  // xterm modifyOtherKeys
        long m = Param(p, 1, 1);
        long code = Param(p, 2, -1);
        // The fields are 27, modifiers and character code: "CSI 27;5;9~" is code 9 with Ctrl,
        // which EmitChar turns into Ctrl-Tab, 0x9400.
        if (code >= 0) EmitChar(static_cast<char32_t>(code), static_cast<int>((m - 1) & 7) | (alt ? kModAlt : 0));
        return;
      }
      int extra = 0;
      if (c.final == '$') extra = kModShift;  // rxvt
      if (c.final == '^') extra = kModCtrl;
      if (c.final == '@') extra = kModCtrl | kModShift;
      // TildeKey may add Shift to what the final character already gave, so extra is combined with
      // mods after the call.
      int fn = TildeKey(p0, flavour_, &extra);
      if (fn != kFnNone) EmitFunctional(fn, mods | extra);
      return;
    }
    default: return;
  }
}

void KeyDecoder::HandleKitty(const Csi& c, bool alt) {
  const auto& p = c.params;
  long code = Param(p, 0, -1);
  // The first field can hold the key's code and its shifted form, the second the modifiers and the
  // event kind, the third the text: "CSI 97:65;2;65u" is Shift with the a key.
  long shifted = Param(p, 0, -1, 1);
  long rawMods = Param(p, 1, 1);
  long event = Param(p, 1, 1, 1);
  int bits = static_cast<int>(rawMods > 1 ? rawMods - 1 : 0);
  int mods = (bits & 7) | (alt ? kModAlt : 0);
  if (code < 0) return;

  if (std::uint16_t mk = KittyModifierKey(code)) {
    kittySeenModKeys_ = true;
    std::uint16_t before = kittyMods_;
    if (event == 3) kittyMods_ = static_cast<std::uint16_t>(kittyMods_ & ~mk);
    else kittyMods_ = static_cast<std::uint16_t>(kittyMods_ | mk);
    // A repeated press changes nothing and gives no event; pressing left Shift first gives flags
    // 0x02.
    if (kittyMods_ != before) {
      DecodedEvent e;
      e.input.kind = InputEvent::Kind::kModifiers;
      e.input.flags = kittyMods_;
      out_.push_back(e);
    }
    return;
  }
  if (event == 3) return;  // releases of ordinary keys are not keys
  // Any other key tells the modifier state too (a modifier may have been
  // let go while the window had no focus).
  std::uint16_t now = FlagsFor(bits & 7);
  // This can clear bits but not set them, and it queues no modifier event. Both Shift bits go
  // together because the key's own modifiers do not name a side.
  if (kittySeenModKeys_ && (now & kbflag::kShift) == 0) kittyMods_ &= static_cast<std::uint16_t>(~kbflag::kShift);
  if (kittySeenModKeys_ && (now & kbflag::kCtrl) == 0) kittyMods_ &= static_cast<std::uint16_t>(~kbflag::kCtrl);
  if (kittySeenModKeys_ && (now & kbflag::kAlt) == 0) kittyMods_ &= static_cast<std::uint16_t>(~kbflag::kAlt);

  if (code >= 57344 && code <= 63743) {  // private-use area: functional keys
    char32_t kp = 0;
    int fn = KittyFunctional(code, &kp);
    // A keypad character loses Shift but keeps Ctrl and Alt.
    if (fn != kFnNone) EmitFunctional(fn, mods);
    else if (kp) EmitChar(kp, mods & ~kModShift);
    return;  // lock keys, media keys, F13 and up: not keys here
  }
  // Plain text: the associated text wins, then the shifted key.
  if ((mods & (kModCtrl | kModAlt)) == 0 && code >= 32 && code != 127) {
    if (p.size() >= 3 && !p[2].empty() && p[2][0] > 0) {
      for (long t : p[2])
        if (t > 0) EmitChar(static_cast<char32_t>(t), 0);
      return;
    }
    char32_t u = static_cast<char32_t>(code);
    if (mods & kModShift) {
      // Without a reported shifted form just the ASCII letters can be worked out: "CSI 97;2u"
      // gives 97 - 32 = 65, 'A'.
      if (shifted > 0) u = static_cast<char32_t>(shifted);
      else if (u >= 'a' && u <= 'z') u -= 32;
    }
    // Shift is already contained in the character, so no modifiers are passed on, in line with
    // plain bytes in ParseOne.
    EmitChar(u, 0);
    return;
  }
  EmitChar(static_cast<char32_t>(code), mods);
}

}  // namespace vntx
