// Code page 437, the character set of the data files and of the PC screen.
//
// Texts inside the suite are CP437 bytes, exactly as the nodes store them.
// They become Unicode only at the edges: on the way to a terminal or a pipe,
// and when a sysop types a national letter in a UTF-8 terminal.
//
//   Cp437ToUnicode(b)      the glyph a PC shows for byte b (01h is a smiley,
//                          B3h a box line, 00h a blank)
//   UnicodeToCp437(u)      the byte for a typed or pasted character, if any
//   Cp437ToUtf8(text)      a whole text, glyphs as above
//   Cp437ToUtf8Line(text)  for line-mode output: CR, LF, Tab stay controls
//   Utf8ToCp437(text)      characters without a CP437 byte become '?'
//   AsciiFallback(u)       a 7-bit stand-in for terminals that cannot show u
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vntx {

char32_t Cp437ToUnicode(std::uint8_t b);
std::optional<std::uint8_t> UnicodeToCp437(char32_t u);

std::string Cp437ToUtf8(std::string_view cp437);
std::string Cp437ToUtf8Line(std::string_view cp437);
std::string Utf8ToCp437(std::string_view utf8);

// Appends the UTF-8 form of u.
void AppendUtf8(std::string& out, char32_t u);
// Decodes one UTF-8 character at the front of s; returns its length (0 when
// the bytes are incomplete, -1 when they are not UTF-8).
int DecodeUtf8(std::string_view s, char32_t* out);

char AsciiFallback(char32_t u);

// a-z upper-cased, every other byte as it is (file names, titles and words
// compared without regard to case; national letters are not folded).
std::string AsciiUpper(std::string_view s);

// What the user's terminal or pipe can take, from the locale (LC_ALL,
// LC_CTYPE, LANG): UTF-8, a Latin-1 style 8-bit set, or plain ASCII.
enum class Charset { kUtf8, kLatin1, kAscii };
Charset LocaleCharset();
// A CP437 text in that charset; `lineMode` keeps CR, LF and Tab as controls.
std::string EncodeCp437(std::string_view cp437, Charset cs, bool lineMode);
// One character of the charset's input back to CP437 (Latin-1 bytes).
std::optional<std::uint8_t> Latin1ToCp437(std::uint8_t b);

}  // namespace vntx
