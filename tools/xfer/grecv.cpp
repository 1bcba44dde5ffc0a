// GRECV: a small streaming receiver for tests, written apart from FERRIX's
// own engine so that each checks the other.
//
//   grecv -y            Ymodem-G batch into the current directory
//   grecv -q FILE       Xmodem/1K-G into FILE
//
// Talks on standard input and output. Asks with "G", checks block numbers
// and CRC-16, cancels with two CAN on the first bad block. Exit code 0 when
// the transfer (batch) ended well.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kSoh = 1, kStx = 2, kEot = 4, kAck = 6, kCan = 0x18;

std::vector<unsigned char> inbuf;
std::size_t inpos = 0;

int ReadByte(int ms) {
  if (inpos < inbuf.size()) return inbuf[inpos++];
  inbuf.clear();
  inpos = 0;
  pollfd p{0, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return -1;
  unsigned char b[8192];
  ssize_t n = read(0, b, sizeof b);
  if (n <= 0) {
    if (n == 0) std::exit(3);  // line closed
    return -1;
  }
  inbuf.assign(b, b + n);
  return inbuf[inpos++];
}

bool ReadN(unsigned char* out, std::size_t n, int ms) {
  for (std::size_t i = 0; i < n; ++i) {
    int c = ReadByte(ms);
    if (c < 0) return false;
    out[i] = static_cast<unsigned char>(c);
  }
  return true;
}

void Send(int c) {
  unsigned char b = static_cast<unsigned char>(c);
  if (write(1, &b, 1) != 1) std::exit(3);
}

unsigned Crc(const unsigned char* d, std::size_t n) {
  unsigned crc = 0;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= static_cast<unsigned>(d[i]) << 8;
    for (int b = 0; b < 8; ++b) crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) & 0xFFFF : (crc << 1) & 0xFFFF;
  }
  return crc;
}

[[noreturn]] void Fail(const char* why) {
  Send(kCan);
  Send(kCan);
  std::fprintf(stderr, "grecv: %s\n", why);
  std::exit(2);
}

// Reads one block whose first byte is c; false on a bad block.
bool Block(int c, unsigned expect, std::vector<unsigned char>* data) {
  std::size_t n = c == kStx ? 1024 : 128;
  unsigned char hdr[2];
  data->resize(n);
  unsigned char crc[2];
  if (!ReadN(hdr, 2, 10000) || !ReadN(data->data(), n, 10000) || !ReadN(crc, 2, 10000)) return false;
  if (hdr[0] != static_cast<unsigned char>(255 - hdr[1])) return false;
  if (hdr[0] != (expect & 0xFF)) return false;
  return Crc(data->data(), n) == ((static_cast<unsigned>(crc[0]) << 8) | crc[1]);
}

// Waits for the first byte of the sender's next block, asking with "G".
int AskAndWait() {
  for (int tries = 0; tries < 30; ++tries) {
    Send('G');
    int c = ReadByte(1000);
    while (c == kAck || c == 'C') c = ReadByte(1000);  // leftovers
    if (c >= 0) return c;
  }
  Fail("sender never started");
}

bool ReceiveData(const std::string& path, long long size, long long mtime) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) Fail("cannot create file");
  int c = AskAndWait();
  unsigned expect = 1;
  long long total = 0;
  std::vector<unsigned char> data;
  for (;;) {
    if (c == kEot) {
      Send(kAck);
      break;
    }
    if (c == kCan) Fail("cancelled by sender");
    if (c != kSoh && c != kStx) Fail("debris");
    if (!Block(c, expect, &data)) Fail("bad block");
    std::size_t keep = data.size();
    if (size >= 0 && total + static_cast<long long>(keep) > size) keep = static_cast<std::size_t>(size - total);
    if (keep > 0 && write(fd, data.data(), keep) != static_cast<ssize_t>(keep)) Fail("write error");
    total += static_cast<long long>(keep);
    ++expect;
    c = ReadByte(10000);
    if (c < 0) Fail("timeout");
  }
  if (mtime > 0) {
    timespec t[2];
    t[0].tv_sec = t[1].tv_sec = static_cast<time_t>(mtime);
    t[0].tv_nsec = t[1].tv_nsec = 0;
    futimens(fd, t);
  }
  close(fd);
  return true;
}

int Batch() {
  for (;;) {
    int c = AskAndWait();
    if (c != kSoh) Fail("no header block");
    std::vector<unsigned char> h;
    if (!Block(c, 0, &h)) Fail("bad header block");
    Send(kAck);
    std::string name(reinterpret_cast<char*>(h.data()));
    if (name.empty()) return 0;
    const char* p = reinterpret_cast<char*>(h.data()) + name.size() + 1;
    long long size = -1, mtime = 0;
    if (*p) {
      size = std::strtoll(p, nullptr, 10);
      const char* sp = std::strchr(p, ' ');
      if (sp) mtime = std::strtoll(sp + 1, nullptr, 8);
    }
    if (name.find('/') != std::string::npos) Fail("bad name");
    ReceiveData(name, size, mtime);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "-y") == 0) return Batch();
  if (argc == 3 && std::strcmp(argv[1], "-q") == 0) return ReceiveData(argv[2], -1, 0) ? 0 : 2;
  std::fprintf(stderr, "usage: grecv -y | grecv -q FILE\n");
  return 1;
}
