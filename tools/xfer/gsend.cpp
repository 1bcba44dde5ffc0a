// GSEND: a small streaming Xmodem/1K-G sender for tests, written apart
// from FERRIX's own engine.
//
//   gsend FILE                  Xmodem/1K-G
//   gsend -y [-a SIZE] FILE     Ymodem-G batch of one file
//
// Waits for the receiver's "G", streams FILE in 1024-byte blocks with
// CRC-16 (the last block filled with ^Z), then sends EOT until it is
// acknowledged. With -y a header block (name, size, no time) goes first and
// an empty one ends the batch; -a announces SIZE instead of the file's size
// (a sender that lies). Exit code 0 when the EOT was acknowledged, 2 when
// the receiver cancelled or did not answer.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int ReadByte(int ms) {
  pollfd p{0, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return -1;
  unsigned char b;
  if (read(0, &b, 1) != 1) return -2;
  return b;
}

bool Write(const unsigned char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = write(1, p, n);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

unsigned Crc(const unsigned char* d, std::size_t n) {
  unsigned crc = 0;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= static_cast<unsigned>(d[i]) << 8;
    for (int b = 0; b < 8; ++b) crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) & 0xFFFF : (crc << 1) & 0xFFFF;
  }
  return crc;
}

}  // namespace

// Waits for the receiver's "G".
bool AwaitG() {
  int c;
  do {
    c = ReadByte(60000);
    if (c < 0 || c == 0x18) return false;
  } while (c != 'G');
  return true;
}

// Block 0 of a Ymodem batch: the name and size, or all zero.
bool SendHeader(const std::string& name, long long size) {
  unsigned char block[3 + 128 + 2] = {0x01, 0x00, 0xFF};
  if (!name.empty()) {
    std::string text = name;
    text += '\0';
    text += std::to_string(size);
    std::memcpy(block + 3, text.data(), std::min<std::size_t>(text.size(), 128));
  }
  unsigned crc = Crc(block + 3, 128);
  block[131] = static_cast<unsigned char>(crc >> 8);
  block[132] = static_cast<unsigned char>(crc & 0xFF);
  return Write(block, sizeof block);
}

int main(int argc, char** argv) {
  bool batch = false;
  long long announced = -1;
  int i = 1;
  for (; i < argc - 1; ++i) {
    std::string a = argv[i];
    if (a == "-y") batch = true;
    else if (a == "-a" && i + 1 < argc - 1) announced = std::atoll(argv[++i]);
    else break;
  }
  if (i != argc - 1) {
    std::fprintf(stderr, "usage: gsend [-y [-a SIZE]] FILE\n");
    return 1;
  }
  const char* path = argv[i];
  int fd = open(path, O_RDONLY);
  if (fd < 0) return 1;
  if (!AwaitG()) return 2;
  if (batch) {
    struct stat st {};
    fstat(fd, &st);
    std::string name = path;
    if (auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
    if (!SendHeader(name, announced >= 0 ? announced : static_cast<long long>(st.st_size))) return 3;
    if (!AwaitG()) return 2;
  }
  int c;
  unsigned char block[3 + 1024 + 2];
  unsigned number = 1;
  for (;;) {
    std::size_t got = 0;
    while (got < 1024) {
      ssize_t r = read(fd, block + 3 + got, 1024 - got);
      if (r <= 0) break;
      got += static_cast<std::size_t>(r);
    }
    if (got == 0) break;
    std::memset(block + 3 + got, 0x1A, 1024 - got);
    block[0] = 0x02;
    block[1] = static_cast<unsigned char>(number & 0xFF);
    block[2] = static_cast<unsigned char>(255 - (number & 0xFF));
    unsigned crc = Crc(block + 3, 1024);
    block[1027] = static_cast<unsigned char>(crc >> 8);
    block[1028] = static_cast<unsigned char>(crc & 0xFF);
    if (!Write(block, sizeof block)) return 3;
    ++number;
    if (got < 1024) break;
  }
  for (int tries = 0; tries < 10; ++tries) {
    const unsigned char eot = 0x04;
    if (!Write(&eot, 1)) return 3;
    for (;;) {
      c = ReadByte(3000);
      if (c == 0x06) {
        if (!batch) return 0;
        if (!AwaitG() || !SendHeader("", 0)) return 2;
        return 0;
      }
      if (c < 0 || c == 0x18) break;
    }
    if (c == 0x18) break;
  }
  return 2;
}
