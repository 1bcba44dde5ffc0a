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

}  // namespace
}  // namespace vntx
