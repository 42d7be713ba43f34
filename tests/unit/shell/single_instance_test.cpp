#include "shell/gtk/single_instance.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace verdanta::shell::gtk {
namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/verdanta-instance-XXXXXX";
    folder_ = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
};

std::string read_hand_over(int listening) {
  pollfd ready{listening, POLLIN, 0};
  if (poll(&ready, 1, 2000) != 1) {
    return "(nothing)";
  }
  int connection = accept(listening, nullptr, nullptr);
  std::string received;
  char buffer[256];
  for (ssize_t n; (n = read(connection, buffer, sizeof buffer)) > 0;) {
    received.append(buffer, static_cast<std::size_t>(n));
  }
  close(connection);
  return received;
}

// flock belongs to the open file, so a second claim in the same process meets the first one
// exactly as a second process would.
TEST_F(SingleInstanceTest, ALaterStartHandsItsCommandLineToTheFirst) {
  auto first = claim_single_instance(folder_, "org.example.Test", {"--first"});
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_TRUE(first->has_value());

  auto second = claim_single_instance(folder_, "org.example.Test", {"--a", "b c"});
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_FALSE(second->has_value());
  EXPECT_EQ(read_hand_over((*first)->listening_socket()), std::string("--a\0b c\0", 8));
}

TEST_F(SingleInstanceTest, TheLockIsFreeAgainWhenTheFirstEnds) {
  {
    auto first = claim_single_instance(folder_, "org.example.Test", {});
    ASSERT_TRUE(first.ok() && first->has_value());
  }
  // The socket file of the ended process is still there; the next first process replaces it.
  auto next = claim_single_instance(folder_, "org.example.Test", {});
  ASSERT_TRUE(next.ok()) << next.error();
  EXPECT_TRUE(next->has_value());
}

TEST_F(SingleInstanceTest, OtherApplicationsDoNotMeet) {
  auto one = claim_single_instance(folder_, "org.example.One", {});
  auto two = claim_single_instance(folder_, "org.example.Two", {});
  ASSERT_TRUE(one.ok() && two.ok());
  EXPECT_TRUE(one->has_value());
  EXPECT_TRUE(two->has_value());
}

}  // namespace
}  // namespace verdanta::shell::gtk
