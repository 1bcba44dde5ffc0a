/*
 * Translates between CP437 bytes, Unicode code points, UTF-8 and the character set of the user's
 * locale. kTable gives the direction out of CP437, and Reverse() is built from it for the way
 * back, with a few look-alikes added. For output, EncodeCp437 looks bytes up in kTable and writes
 * them for a Charset such as LocaleCharset returns. For input, Utf8ToCp437 decodes one character
 * at a time and puts '?' for what has no CP437 byte.
 */
#include "cp437.h"

#include <array>
#include <cstdlib>
#include <unordered_map>

namespace vntx {
namespace {

// Indexed by the byte, so the order of the entries is the mapping. Bytes below 0x20 map to screen
// symbols, not control codes; functions that need line breaks handle these before the lookup.
constexpr std::array<char16_t, 256> kTable = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

const std::unordered_map<char32_t, std::uint8_t>& Reverse() {
  // Built at the first call and never freed, so the map stays usable while other static objects
  // are destroyed at exit.
  static const auto* map = [] {
    auto* m = new std::unordered_map<char32_t, std::uint8_t>;
    // Byte 0 is left out because it shares the blank with 0x20.
    for (int b = 255; b >= 1; --b) (*m)[kTable[b]] = static_cast<std::uint8_t>(b);
    (*m)[0x20] = 0x20;
    // Characters that look the same and that other keyboards or fonts give.
    (*m)[0x03B2] = 0xE1;  // beta for sharp s
    (*m)[0x2211] = 0xE4;  // n-ary sum
    (*m)[0x2126] = 0xEA;  // ohm sign
    (*m)[0x2205] = 0xED;  // empty set
    (*m)[0x2208] = 0xEE;  // element of
    (*m)[0x00D8] = 0xED;
    (*m)[0x00F8] = 0xED;
    return m;
  }();
  return *map;
}

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t b) { return kTable[b]; }

std::optional<std::uint8_t> UnicodeToCp437(char32_t u) {
  // ASCII goes straight through, control codes included, so a line feed stays 0x0A although kTable
  // has a symbol for that byte.
  if (u < 0x80) return static_cast<std::uint8_t>(u);
  auto it = Reverse().find(u);
  if (it == Reverse().end()) return std::nullopt;
  return it->second;
}

void AppendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    // Example: U+00E4 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x24 = 0xA4.
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// Returns the number of bytes used, 0 when the text is empty or ends inside a character, and -1
// for invalid bytes. *out is written only on success.
int DecodeUtf8(std::string_view s, char32_t* out) {
  if (s.empty()) return 0;
  auto b0 = static_cast<unsigned char>(s[0]);
  int len;
  char32_t u;
  if (b0 < 0x80) { *out = b0; return 1; }
  // 0xC0 and 0xC1 are refused, as they could only begin overlong forms of ASCII.
  if (b0 >= 0xC2 && b0 <= 0xDF) { len = 2; u = b0 & 0x1F; }
  else if (b0 >= 0xE0 && b0 <= 0xEF) { len = 3; u = b0 & 0x0F; }
  else if (b0 >= 0xF0 && b0 <= 0xF4) { len = 4; u = b0 & 0x07; }
  else return -1;
  for (int i = 1; i < len; ++i) {
    if (i >= static_cast<int>(s.size())) return 0;
    auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return -1;
    u = (u << 6) | (b & 0x3F);
  }
  // Refuses overlong forms, surrogates and values past U+10FFFF: 0xE0 0x80 0x80 decodes to 0,
  // which is below 0x800.
  if ((len == 3 && u < 0x800) || (len == 4 && (u < 0x10000 || u > 0x10FFFF)) ||
      (u >= 0xD800 && u <= 0xDFFF))
    return -1;
  *out = u;
  return len;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) AppendUtf8(out, kTable[static_cast<unsigned char>(c)]);
  return out;
}

std::string Cp437ToUtf8Line(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    // Kept as line controls; Cp437ToUtf8 would turn them into symbols.
    if (c == '\r' || c == '\n' || c == '\t') out += c;
    else AppendUtf8(out, kTable[static_cast<unsigned char>(c)]);
  }
  return out;
}

std::string Utf8ToCp437(std::string_view utf8) {
  std::string out;
  while (!utf8.empty()) {
    char32_t u = 0;
    int n = DecodeUtf8(utf8, &u);
    // Dropping a single byte lets decoding pick up at the next good character. A text cut off
    // inside a character gives one '?' for each leftover byte.
    if (n <= 0) { out += '?'; utf8.remove_prefix(1); continue; }
    utf8.remove_prefix(static_cast<std::size_t>(n));
    auto b = UnicodeToCp437(u);
    out += static_cast<char>(b ? *b : '?');
  }
  return out;
}

char AsciiFallback(char32_t u) {
  if (u < 0x80) return static_cast<char>(u);
  switch (u) {
    case 0x2500: case 0x2550: return '-';
    case 0x2502: case 0x2551: return '|';
    case 0x2591: case 0x2592: case 0x2593: case 0x2588: case 0x2584:
    case 0x258C: case 0x2590: case 0x2580: case 0x25A0: return '#';
    case 0x25BA: case 0x2192: return '>';
    case 0x25C4: case 0x2190: return '<';
    case 0x2191: case 0x25B2: return '^';
    case 0x2193: case 0x25BC: return 'v';
    case 0x2022: case 0x2219: case 0x00B7: return '.';
    case 0x00A0: return ' ';
    default: break;
  }
  // The plain straight lines were handled above, so corners, junctions and the rest of the
  // box-drawing block end up here.
  if (u >= 0x2500 && u <= 0x257F) return '+';
  // Latin letters lose their accents.
  static const std::u32string_view kAccented =
      U"\u00C7\u00FC\u00E9\u00E2\u00E4\u00E0\u00E5\u00E7\u00EA\u00EB\u00E8\u00EF\u00EE\u00EC\u00C4\u00C5"
      U"\u00C9\u00E6\u00C6\u00F4\u00F6\u00F2\u00FB\u00F9\u00FF\u00D6\u00DC\u00E1\u00ED\u00F3\u00FA\u00F1\u00D1";
  // Matched to kAccented by index, so both need the same length and order. One character replaces
  // one, which keeps columns aligned: U+00E6 becomes a plain 'a'.
  static const std::string_view kBase = "CueaaaaceeeiiiAAEaAooouuyOUaiounN";
  auto pos = kAccented.find(u);
  if (pos != std::u32string_view::npos) return kBase[pos];
  return '?';
}

Charset LocaleCharset() {
  // The locale of the environment, read without changing the program's own.
  const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::string value;
  for (const char* n : names) {
    const char* v = std::getenv(n);
    // The first variable that is set and not empty decides, so LC_ALL overrides LC_CTYPE, and that
    // overrides LANG.
    if (v && *v) { value = v; break; }
  }
  if (value.empty() || value == "C" || value == "POSIX") {
    // No locale set: modern systems are UTF-8 throughout unless told otherwise.
    return value.empty() ? Charset::kUtf8 : Charset::kAscii;
  }
  std::string lower;
  for (char c : value) lower += static_cast<char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
  if (lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos)
    return Charset::kUtf8;
  if (lower.find("8859") != std::string::npos || lower.find("1252") != std::string::npos ||
      lower.find("latin") != std::string::npos || lower.find("@euro") != std::string::npos)
    return Charset::kLatin1;
  // A bare language name ("de_DE") means ISO 8859-1 in glibc's tradition.
  if (lower.find('.') == std::string::npos && lower.size() >= 2 && lower != "c.utf8")
    return Charset::kLatin1;
  // A name with some other character set, such as "ru_RU.KOI8-R", gets plain ASCII.
  return Charset::kAscii;
}

std::string EncodeCp437(std::string_view cp437, Charset cs, bool lineMode) {
  if (cs == Charset::kUtf8) return lineMode ? Cp437ToUtf8Line(cp437) : Cp437ToUtf8(cp437);
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    if (lineMode && (c == '\r' || c == '\n' || c == '\t')) { out += c; continue; }
    char32_t u = kTable[static_cast<unsigned char>(c)];
    // Latin-1 bytes equal the code points up to 0xFF. Byte 0x84 is U+00E4: it goes out as 0xE4 in
    // Latin-1 and as 'a' in ASCII, while the frame corner 0xC9 becomes '+' in both.
    if (cs == Charset::kLatin1 && u >= 0xA0 && u <= 0xFF) out += static_cast<char>(u);
    else out += AsciiFallback(u);
  }
  return out;
}

// A Latin-1 byte is its own code point, so the Unicode lookup serves directly: 0xE4 gives 0x84.
std::optional<std::uint8_t> Latin1ToCp437(std::uint8_t b) { return UnicodeToCp437(b); }

// Leaves bytes outside a-z alone, national letters included, whatever the locale.
std::string AsciiUpper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

}  // namespace vntx
