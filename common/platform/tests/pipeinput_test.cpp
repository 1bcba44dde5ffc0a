#include "platform/pipeinput.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/clock.h"

namespace vntx {
namespace {

TEST(PipeInput, LinesBecomeKeysThenNothingThenEscForEverWaits) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  std::string text = "y\n\x1b[A";
  ASSERT_EQ(write(p[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(p[1]);
  InstallTerminal(std::make_unique<PipeInput>(p[0]));
  EXPECT_EQ(ReadKey(), 'y');
  EXPECT_EQ(ReadKey(), key::kEnter);
  EXPECT_EQ(ReadKey(), key::kUp);
  EXPECT_FALSE(KeyPressed());
  std::uint64_t start = MonotonicMs();
  EXPECT_FALSE(ReadEvent(200).has_value());
  EXPECT_GE(MonotonicMs() - start, 150u);
  EXPECT_EQ(ReadKey(), key::kEsc);
  InstallTerminal(nullptr);
  close(p[0]);
}

// Answers piped in one per line: an empty line is an Enter of its own, and
// CR LF is one Enter even when the CR ends one read and the LF starts the
// next.
TEST(PipeInput, EmptyLinesAreEntersAndCrLfIsOne) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  InstallTerminal(std::make_unique<PipeInput>(p[0]));
  std::string first = "y\n\n\nA\r";
  ASSERT_EQ(write(p[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
  for (KeyCode want : {KeyCode('y'), key::kEnter, key::kEnter, key::kEnter, KeyCode('A'), key::kEnter})
    EXPECT_EQ(ReadKey(), want);
  std::string second = "\nB\r\n";
  ASSERT_EQ(write(p[1], second.data(), second.size()), static_cast<ssize_t>(second.size()));
  close(p[1]);
  EXPECT_EQ(ReadKey(), 'B');
  EXPECT_EQ(ReadKey(), key::kEnter);
  EXPECT_FALSE(KeyPressed());
  InstallTerminal(nullptr);
  close(p[0]);
}

}  // namespace
}  // namespace vntx
