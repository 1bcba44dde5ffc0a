// Zmodem data escaping: which bytes travel as ZDLE and the byte XOR 40h,
// and the bulk paths that escape the sender's data and decode the
// receiver's. Both bulk paths work on 64-byte blocks with one bit per byte
// where the processor has SSE2 (every x86-64 does) and fall back to a byte
// at a time elsewhere; the output is the same either way.
//
// The rule: 10h 11h 13h 18h 90h 91h 93h are always escaped; CR (0Dh or
// 8Dh) only right after "@" (40h or C0h), the byte sent before it; a peer
// may ask for every control character (00h-1Fh, 80h-9Fh) escaped as well.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vntx::transfer::zmodem {

// Whether b goes out escaped after `last` (the byte sent before it).
bool NeedsEscape(bool controls, std::uint8_t b, std::uint8_t last);

// Escapes n bytes into dst, which has room for 2 n; returns the end.
// `last` is the byte sent before and, on return, the last byte written.
std::uint8_t* EscapeData(const std::uint8_t* data, std::size_t n, std::uint8_t* dst, bool controls,
                         std::uint8_t& last);

// XON and XOFF in either parity: always sent escaped, so a plain one is the
// line's flow control, never data.
inline bool IsFlowControl(std::uint8_t b) { return (b & 0x7F) == 0x11 || (b & 0x7F) == 0x13; }

// Decodes data from [*in, end) into [*out, outEnd) while the bytes are plain
// or simple escapes (ZDLE and a byte 40h-5Fh or C0h-DFh, the way every
// escaped data byte travels); stops before anything else (a frame end, a
// flow-control byte, a ZDLE whose partner has not arrived yet) and when the
// output is full. Moves *in and *out past what it took and wrote.
void DecodePlain(const std::uint8_t** in, const std::uint8_t* end, std::uint8_t** out, std::uint8_t* outEnd);

}  // namespace vntx::transfer::zmodem
