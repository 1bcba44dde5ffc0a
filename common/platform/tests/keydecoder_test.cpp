// The decoder against byte sequences as the terminals send them.
#include "platform/keydecoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace vntx {
namespace {

using F = KeyDecoder::Flavour;

// Feeds all the bytes in one call and returns only the key codes; replies, mouse and modifier
// events are left out. The flush stands for the pause after a key press: it settles what is still
// pending, so a lone ESC becomes the Esc key and a cut-off sequence is dropped. With flush false
// such bytes would simply give no key.
std::vector<KeyCode> Decode(std::string_view bytes, F flavour = F::kXterm, bool flush = true) {
  KeyDecoder d(flavour);
  d.Feed(bytes);
  if (flush) d.Timeout();
  std::vector<KeyCode> keys;
  while (auto e = d.Next())
    if (e->type == DecodedEvent::Type::kInput && e->input.kind == InputEvent::Kind::kKey)
      keys.push_back(e->input.key);
  return keys;
}

// One row of the table. The bytes are a string_view because a row may contain a NUL, as Ctrl-Space
// does with its explicit length of 1. The terminal and what fields serve only the failure
// messages.
struct Case {
  const char* terminal;
  const char* what;
  std::string_view bytes;
  KeyCode expect;
  F flavour = F::kXterm;
};

// The modifier parameter is one plus the sum of Shift 1, Alt 2 and Ctrl 4: the 5 in ESC [1;5D is
// 1+4, so Ctrl-Left, and the 7 in ESC [120;7u is 1+2+4, so Ctrl-Alt-x. The same bytes can be
// different keys on different terminals: ESC [24~ is F12 in the xterm flavour but Shift-F2 on the
// Linux console. A row that depends on this must therefore name its flavour.
const Case kCases[] = {
    // Plain characters and controls, every terminal.
    {"any", "a", "a", 'a'},
    {"any", "Enter", "\r", key::kEnter},
    {"any", "Tab", "\t", key::kTab},
    {"any", "Backspace (DEL)", "\x7f", key::kBackspace},
    {"any", "Backspace (BS)", "\x08", key::kBackspace},
    {"any", "Ctrl-A", "\x01", 1},
    {"any", "Ctrl-Y", "\x19", 25},
    {"any", "Ctrl-Space", std::string_view("\x00", 1), key::kCtrlSpace},
    {"utf-8", "ä", "\xC3\xA4", 0x84},
    {"utf-8", "é", "\xC3\xA9", 0x82},
    {"utf-8", "Ö", "\xC3\x96", 0x99},
    {"utf-8", "ß", "\xC3\x9F", 0xE1},
    // No CP437 code: reported as such, so that a diagnostic can show it.
    {"utf-8", "euro sign", "\xE2\x82\xAC", key::kNoCp437},
    {"utf-8", "Alt-euro sign", "\x1b\xE2\x82\xAC", key::kNoCp437},
    {"utf-8", "box line", "\xE2\x94\x82", 0xB3},
    // Alt as ESC prefix (xterm metaSendsEscape, tmux, screen, PuTTY, Linux).
    {"xterm", "Alt-X", "\x1bx", 0x2D00},
    {"xterm", "Alt-Shift-X", "\x1bX", 0x2D00},
    {"xterm", "Alt-1", "\x1b" "1", 0x7800},
    {"xterm", "Alt-Backspace", "\x1b\x7f", key::kAltBackspace},
    {"xterm", "Alt-Enter", "\x1b\r", key::kAltEnter},
    {"xterm", "Ctrl-Alt-X", "\x1b\x18", 0x2D00},
    {"xterm", "Alt-O", "\x1bO", 0x1800},
    {"xterm", "Alt-[", "\x1b[", '['},
    // xterm / tmux / screen cursor keys (normal cursor mode) and modifiers.
    {"xterm", "Up", "\x1b[A", key::kUp},
    {"xterm", "Down", "\x1b[B", key::kDown},
    {"xterm", "Right", "\x1b[C", key::kRight},
    {"xterm", "Left", "\x1b[D", key::kLeft},
    {"xterm", "Home", "\x1b[H", key::kHome},
    {"xterm", "End", "\x1b[F", key::kEnd},
    {"xterm", "Shift-Up", "\x1b[1;2A", key::kUp},
    {"xterm", "Ctrl-Left", "\x1b[1;5D", key::kCtrlLeft},
    {"xterm", "Ctrl-Right", "\x1b[1;5C", key::kCtrlRight},
    {"xterm", "Ctrl-Home", "\x1b[1;5H", key::kCtrlHome},
    {"xterm", "Ctrl-End", "\x1b[1;5F", key::kCtrlEnd},
    {"xterm", "Alt-Up", "\x1b[1;3A", key::kAltUp},
    {"xterm", "Ctrl-Up", "\x1b[1;5A", key::kCtrlUp},
    {"xterm", "Ins", "\x1b[2~", key::kIns},
    {"xterm", "Del", "\x1b[3~", key::kDel},
    {"xterm", "PgUp", "\x1b[5~", key::kPgUp},
    {"xterm", "PgDn", "\x1b[6~", key::kPgDn},
    {"xterm", "Ctrl-PgUp", "\x1b[5;5~", key::kCtrlPgUp},
    {"xterm", "Ctrl-PgDn", "\x1b[6;5~", key::kCtrlPgDn},
    {"xterm", "Ctrl-Del", "\x1b[3;5~", key::kCtrlDel},
    {"xterm", "Shift-Tab", "\x1b[Z", key::kShiftTab},
    {"xterm", "F1", "\x1bOP", key::kF1},
    {"xterm", "F4", "\x1bOS", key::kF4},
    {"xterm", "F5", "\x1b[15~", key::kF5},
    {"xterm", "F10", "\x1b[21~", key::kF10},
    {"xterm", "F12", "\x1b[24~", key::kF12},
    {"xterm", "Shift-F1", "\x1b[1;2P", 0x5400},
    {"xterm", "Shift-F3", "\x1b[1;2R", 0x5600},
    {"xterm", "Ctrl-F2", "\x1b[1;5Q", 0x5F00},
    {"xterm", "Alt-F4", "\x1b[1;3S", 0x6B00},
    {"xterm", "Shift-F5", "\x1b[15;2~", 0x5800},
    {"xterm", "Ctrl-F10", "\x1b[21;5~", 0x6700},
    {"xterm", "Alt-F10", "\x1b[21;3~", key::kAltF10},
    {"xterm", "Shift-F10", "\x1b[21;2~", 0x5D00},
    {"xterm", "Home (app mode)", "\x1bOH", key::kHome},
    {"old xterm", "Shift-F1", "\x1bO2P", 0x5400},
    // xterm modifyOtherKeys and the "CSI u" form (also what tmux forwards).
    {"xterm", "Ctrl-Tab (modifyOtherKeys)", "\x1b[27;5;9~", key::kCtrlTab},
    {"xterm", "Ctrl-Enter (modifyOtherKeys)", "\x1b[27;5;13~", key::kCtrlEnter},
    {"xterm", "Alt-a (modifyOtherKeys)", "\x1b[27;3;97~", 0x1E00},
    {"xterm", "Ctrl-a (CSI u)", "\x1b[97;5u", 1},
    // screen/rxvt: ESC-prefixed sequences for Alt.
    {"screen", "Alt-Up", "\x1b\x1b[A", key::kAltUp},
    {"screen", "Home", "\x1b[1~", key::kHome},
    {"screen", "End", "\x1b[4~", key::kEnd},
    // PuTTY (ESC [n~ function keys, SS3 for Ctrl-arrows).
    {"putty", "F1", "\x1b[11~", key::kF1},
    {"putty", "F3", "\x1b[13~", key::kF3},
    {"putty", "Ctrl-Left", "\x1bOD", key::kCtrlLeft},
    {"putty", "Ctrl-Right", "\x1bOC", key::kCtrlRight},
    {"putty", "keypad 5", "\x1b[G", key::kCenter},
    // rxvt.
    {"rxvt", "Home", "\x1b[7~", key::kHome, F::kRxvt},
    {"rxvt", "End", "\x1b[8~", key::kEnd, F::kRxvt},
    {"rxvt", "Ctrl-PgUp", "\x1b[5^", key::kCtrlPgUp, F::kRxvt},
    {"rxvt", "Ctrl-Left", "\x1bOd", key::kCtrlLeft, F::kRxvt},
    {"rxvt", "Shift-F3", "\x1b[25~", 0x5600, F::kRxvt},
    // Linux console.
    {"linux", "F1", "\x1b[[A", key::kF1, F::kLinux},
    {"linux", "F5", "\x1b[[E", key::kF5, F::kLinux},
    {"linux", "F6", "\x1b[17~", key::kF6, F::kLinux},
    {"linux", "Shift-F1", "\x1b[23~", 0x5400, F::kLinux},
    {"linux", "Shift-F2", "\x1b[24~", 0x5500, F::kLinux},
    {"linux", "Shift-F10", "\x1b[34~", 0x5D00, F::kLinux},
    {"linux", "Home", "\x1b[1~", key::kHome, F::kLinux},
    {"linux", "Alt-a", "\x1b" "a", 0x1E00, F::kLinux},
    // kitty keyboard protocol (flags 1|2|8|16).
    {"kitty", "Esc", "\x1b[27u", key::kEsc},
    {"kitty", "Enter", "\x1b[13u", key::kEnter},
    {"kitty", "Tab", "\x1b[9u", key::kTab},
    {"kitty", "Shift-Tab", "\x1b[9;2u", key::kShiftTab},
    {"kitty", "Backspace", "\x1b[127u", key::kBackspace},
    {"kitty", "a with text", "\x1b[97;;97u", 'a'},
    {"kitty", "Shift-a with text", "\x1b[97;2;65u", 'A'},
    {"kitty", "Shift-a alternate", "\x1b[97:65;2u", 'A'},
    {"kitty", "ä", "\x1b[228u", 0x84},
    {"kitty", "euro sign", "\x1b[8364u", key::kNoCp437},
    {"kitty", "Ctrl-c", "\x1b[99;5u", 3},
    {"kitty", "Alt-x", "\x1b[120;3u", 0x2D00},
    {"kitty", "Ctrl-Alt-x", "\x1b[120;7u", 0x2D00},
    {"kitty", "Up repeat", "\x1b[1;1:2A", key::kUp},
    {"kitty", "F3", "\x1b[13~", key::kF3},
    {"kitty", "Shift-F1", "\x1b[1;2P", 0x5400},
    {"kitty", "keypad Enter", "\x1b[57414u", key::kEnter},
    {"kitty", "keypad 7", "\x1b[57406u", '7'},
    {"kitty", "keypad Home", "\x1b[57423u", key::kHome},
};

TEST(KeyDecoder, RecordedSequences) {
  for (const Case& c : kCases) {
    auto keys = Decode(c.bytes, c.flavour);
    // Exactly one key must come out of each row. This check is fatal because keys[0] is read next,
    // so a wrong count ends the whole table, while a wrong code is recorded and the loop goes on.
    ASSERT_EQ(keys.size(), 1u) << c.terminal << " " << c.what;
    EXPECT_EQ(keys[0], c.expect) << c.terminal << " " << c.what << ": got " << KeyName(keys[0]);
  }
}

TEST(KeyDecoder, SequencesInOneReadStaySeparate) {
  // The final letter ends a sequence, so the c directly after ESC [1;5D is a typed letter and not
  // part of Ctrl-Left.
  auto keys = Decode("ab\x1b[A\x1b[1;5Dc\x1bOP\r");
  std::vector<KeyCode> want = {'a', 'b', key::kUp, key::kCtrlLeft, 'c', key::kF1, key::kEnter};
  EXPECT_EQ(keys, want);
}

TEST(KeyDecoder, LoneEscWaitsForTheDelayOnly) {
  KeyDecoder d;
  d.Feed("\x1b");
  // A single ESC may be the start of a longer sequence, so no event is given yet and NeedsTimeout
  // tells the caller to run the delay. Timeout then settles it as the Esc key.
  EXPECT_FALSE(d.Next());
  EXPECT_TRUE(d.NeedsTimeout());
  d.Timeout();
  auto e = d.Next();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->input.key, key::kEsc);
  // A sequence split across two reads is still one key.
  d.Feed("\x1b[1;");
  // ESC [1; has no final letter yet, so the decoder holds it without an event; the 5C of the next
  // read completes ESC [1;5C, which is Ctrl-Right.
  EXPECT_FALSE(d.Next());
  d.Feed("5C");
  e = d.Next();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->input.key, key::kCtrlRight);
  // Two Escs typed quickly.
  EXPECT_EQ(Decode("\x1b\x1b"), (std::vector<KeyCode>{key::kEsc, key::kEsc}));
}

TEST(KeyDecoder, RepliesAreNeverKeys) {
  KeyDecoder d;
  // Six reports a terminal sends by itself, then a typed x. The first two must come out as events
  // of their own types, in order, and only the x may count as input. The adjacent literals keep
  // each report readable and are joined by the compiler.
  d.Feed("\x1b[?1u" "\x1b[?62;22c" "\x1b[>1;10;0c" "\x1b[?2004;1$y" "\x1b[I" "\x1b[O" "x");
  std::vector<DecodedEvent::Type> types;
  std::vector<KeyCode> keys;
  while (auto e = d.Next()) {
    types.push_back(e->type);
    if (e->type == DecodedEvent::Type::kInput) keys.push_back(e->input.key);
  }
  EXPECT_EQ(keys, std::vector<KeyCode>{'x'});
  EXPECT_EQ(types[0], DecodedEvent::Type::kKittyFlags);
  EXPECT_EQ(types[1], DecodedEvent::Type::kDeviceAttributes);
  // A cursor report while one is expected is a reply, not Shift-F3.
  d.ExpectCursorReport();
  d.Feed("\x1b[1;2R");
  auto e = d.Next();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->type, DecodedEvent::Type::kCursorPosition);
  // Unknown and cut-off sequences are dropped, not typed.
  EXPECT_TRUE(Decode("\x1b[99;99;99z").empty());
  // The flush in Decode ends this sequence, which has no final letter, and its digits must not
  // come out as typed characters.
  EXPECT_TRUE(Decode("\x1b[12;3").empty());
  EXPECT_TRUE(Decode("\x1b]11;rgb:0000/0000/0000\x07").size() <= 1);
}

TEST(KeyDecoder, KittyModifierKeysAndReleases) {
  KeyDecoder d;
  d.Feed("\x1b[57441;2u");  // left Shift pressed
  auto e = d.Next();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->input.kind, InputEvent::Kind::kModifiers);
  EXPECT_EQ(d.KittyModifiers(), kbflag::kLeftShift);
  // In 2:3 the number after the colon is the kind of event, and 3 means released. Releasing an
  // ordinary key gives no event at all, whereas releasing Shift below does give one, because the
  // set of held modifiers changes.
  d.Feed("\x1b[97;2:3u");  // a released: nothing
  EXPECT_FALSE(d.Next());
  d.Feed("\x1b[57441;1:3u");  // Shift released
  e = d.Next();
  ASSERT_TRUE(e);
  EXPECT_EQ(d.KittyModifiers(), 0);
  d.Feed("\x1b[57442;5u\x1b[57443;7u");
  // The events themselves do not matter here: draining them brings the modifier state up to date,
  // and both Ctrl and Alt must then be held.
  while (d.Next()) {}
  EXPECT_EQ(d.KittyModifiers(), kbflag::kCtrl | kbflag::kAlt);
  // Num Lock and Caps Lock bits in the modifiers do not change a key.
  d.Feed("\x1b[1;129A\x1b[97;193;97u");
  // Less one, the modifier value is a set of bits: 129 is 1+128 for Num Lock, and 193 is 1+128+64
  // with Caps Lock added. Neither contains Shift, Alt or Ctrl, so the keys stay plain Up and a.
  std::vector<KeyCode> keys;
  while (auto x = d.Next())
    if (x->input.kind == InputEvent::Kind::kKey) keys.push_back(x->input.key);
  EXPECT_EQ(keys, (std::vector<KeyCode>{key::kUp, 'a'}));
}

TEST(KeyDecoder, MouseClicks) {
  KeyDecoder d;
  d.Feed("\x1b[<0;12;5M\x1b[<0;12;5m\x1b[<32;13;5M\x1b[<2;1;1M");
  std::vector<MouseEvent> m;
  while (auto e = d.Next()) {
    ASSERT_EQ(e->input.kind, InputEvent::Kind::kMouse);
    m.push_back(e->input.mouse);
  }
  // Four reports give three events: the one with button value 32 is a movement, not a click, and
  // is dropped, so m[2] comes from the fourth report. A capital M at the end is a press and a
  // small m a release. Column and row are passed on as sent, 12 and 5.
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].col, 12);
  EXPECT_EQ(m[0].row, 5);
  EXPECT_TRUE(m[0].press);
  EXPECT_FALSE(m[1].press);
  EXPECT_EQ(m[2].button, 2);
}

TEST(KeyDecoder, BracketedPasteKeepsLineEndsFromPressingEnter) {
  // ESC [200~ and ESC [201~ enclose the pasted text. The CR LF between ab and cd gives no key, and
  // the one Enter comes from the CR after the closing mark.
  EXPECT_EQ(Decode("\x1b[200~ab\r\ncd\x1b[201~\r"),
            (std::vector<KeyCode>{'a', 'b', 'c', 'd', key::kEnter}));
}

TEST(KeyDecoder, OverlongSs3ModifierSaturates) {
  // Twenty digits after ESC O must not overflow while they are read (the
  // sanitizer build stops on it); the sequence is still taken whole.
  KeyDecoder d;
  d.Feed("\x1bO12803801238380011155P");
  d.Timeout();
  int events = 0;
  while (d.Next()) ++events;
  // Which key comes out is left open; the test asks only for at least one event and for nothing to
  // stay pending.
  EXPECT_GE(events, 1);
  EXPECT_FALSE(d.NeedsTimeout());
}

// Keys of a run-on sequence, fed in one piece or a byte at a time.
std::vector<KeyCode> DecodeBytewise(std::string_view bytes) {
  KeyDecoder d;
  std::vector<KeyCode> keys;
  // Called after every byte, so that events are collected as soon as the decoder can give them, as
  // with a slow line.
  auto drain = [&] {
    while (auto e = d.Next())
      if (e->type == DecodedEvent::Type::kInput && e->input.kind == InputEvent::Kind::kKey)
        keys.push_back(e->input.key);
  };
  for (char c : bytes) {
    d.Feed(std::string_view(&c, 1));
    drain();
  }
  // Timeout comes only after the last byte. Calling it between bytes would settle the leading ESC
  // as an Esc key and break up the sequence.
  d.Timeout();
  drain();
  return keys;
}

TEST(KeyDecoder, RunOnSequencesDecodeAlikeWholeOrBytewise) {
  // A control sequence or string longer than any terminal sends is dropped
  // at the same length however it arrives; what follows is read as keys.
  const std::string csi = "\x1b[8" + std::string(70, '!') + ";2u" + "x";
  // This is a string sequence of 5000 letters closed by BEL, while csi above has 70 filler
  // characters before its final letter. The y here and the x there are ordinary keys typed
  // afterwards.
  const std::string str = "\x1b]0;" + std::string(5000, 'a') + "\x07" + "y";
  for (const std::string& bytes : {csi, str}) {
    const auto whole = Decode(bytes);
    EXPECT_EQ(whole, DecodeBytewise(bytes));
    // Once a sequence has been given up, its remaining bytes may come out as keys, so the test
    // fixes only the last one: x for csi and y for str. The check for an empty result must be
    // fatal, since back() on an empty vector is undefined.
    ASSERT_FALSE(whole.empty());
    EXPECT_EQ(whole.back(), bytes.back());
  }
}

TEST(KeyDecoder, Latin1Terminal) {
  // With the Latin-1 charset each high byte is a complete character and not part of a UTF-8
  // sequence, so no Timeout is needed. 0xE4 is ä, which is 0x84 in CP437, and 0xE9 is é, which is
  // 0x82.
  KeyDecoder d(F::kXterm, Charset::kLatin1);
  d.Feed("\xE4\xE9");
  std::vector<KeyCode> keys;
  while (auto e = d.Next()) keys.push_back(e->input.key);
  EXPECT_EQ(keys, (std::vector<KeyCode>{0x84, 0x82}));
}

}  // namespace
}  // namespace vntx
