#include "platform/linux/single_instance.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "root_only.hpp"

namespace verdanta::platform {
namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this array, so it must be writable and cannot be a
    // pointer to a literal.
    char pattern[] = "/tmp/verdanta-instance-XXXXXX";
    folder_ = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
};

// Takes one connection and reads until the sender closes it. A sender that has already gone is no
// problem, as its connection and bytes wait in the socket. Without the two-second limit a missing
// message would leave the test hanging in accept.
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
TEST_F(SingleInstanceTest, ALaterStartHandsItsCommandLineAndTokenToTheFirst) {
  auto first = claim_single_instance(folder_, "org.example.Test", {{"--first"}, std::nullopt});
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_TRUE(first->has_value());

  const HandOver sent{{"--a", "b c"}, "launcher-1_TIME42", "https://server.example/a?b#c"};
  auto second = claim_single_instance(folder_, "org.example.Test", sent);
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_FALSE(second->has_value());
  EXPECT_EQ(decode_hand_over(read_hand_over((*first)->listening_socket())), sent);
}

TEST_F(SingleInstanceTest, TheLockIsFreeAgainWhenTheFirstEnds) {
  {
    // The inner scope ends the first claim; if it were still alive, the next one would count as a
    // later start.
    auto first = claim_single_instance(folder_, "org.example.Test", {});
    ASSERT_TRUE(first.ok() && first->has_value());
  }
  // The socket file of the ended process is still there; the next first process replaces it.
  auto next = claim_single_instance(folder_, "org.example.Test", {});
  ASSERT_TRUE(next.ok()) << next.error();
  EXPECT_TRUE(next->has_value());
}

// Both use the same folder, so the lock and the socket have to be told apart by the application's
// name.
TEST_F(SingleInstanceTest, OtherApplicationsDoNotMeet) {
  auto one = claim_single_instance(folder_, "org.example.One", {});
  auto two = claim_single_instance(folder_, "org.example.Two", {});
  ASSERT_TRUE(one.ok() && two.ok());
  EXPECT_TRUE(one->has_value());
  EXPECT_TRUE(two->has_value());
}

TEST_F(SingleInstanceTest, SocketAndLockAreTheUsersAlone) {
  // With this mask, files would normally be readable by others, so 0600 has to be set on purpose.
  // The old mask is put back before an assertion can leave the test.
  const mode_t old_mask = ::umask(022);
  auto first = claim_single_instance(folder_, "org.example.Test", {});
  ::umask(old_mask);
  ASSERT_TRUE(first.ok() && first->has_value());
  for (const char* name : {"org.example.Test.socket", "org.example.Test.lock"}) {
    struct stat info {};
    ASSERT_EQ(::lstat((folder_ / name).c_str(), &info), 0) << name;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
  }
}

// A Unix socket's address has room for about a hundred bytes; a folder deep below a long home
// folder works all the same, for the first start and for the later one.
TEST_F(SingleInstanceTest, WorksInAFolderOfAnyPathLength) {
  auto deep = folder_;
  // Six folders of 60 characters, each with its separator, add 366 characters. Each name alone
  // stays below the usual limit of 255.
  for (int level = 0; level < 6; ++level) {
    deep /= std::string(60, static_cast<char>('a' + level));
  }
  std::filesystem::create_directories(deep);
  ASSERT_GT((deep / "org.example.Test.socket").string().size(), 300u);

  auto first = claim_single_instance(deep, "org.example.Test", {});
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_TRUE(first->has_value());
  // The socket must lie in the deep folder itself and not in some shorter place.
  EXPECT_TRUE(std::filesystem::is_socket(deep / "org.example.Test.socket"));

  auto second = claim_single_instance(deep, "org.example.Test", {{"--x"}, "token"});
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_FALSE(second->has_value());
  EXPECT_EQ(decode_hand_over(read_hand_over((*first)->listening_socket())).activation_token,
            "token");
}

TEST(HandOverMessage, ReadsWhatIsWrittenAndPassesOverTheRest) {
  const HandOver cases[] = {
      {},
      {{""}, std::nullopt},
      {{"--a", "b=c", "ä"}, "id_TIME1"},
      {{}, ""},
      {{"https://server.example/x"}, std::nullopt, "https://server.example/x"},
      {{}, std::nullopt, ""},
  };
  for (const auto& hand_over : cases) {
    EXPECT_EQ(decode_hand_over(encode_hand_over(hand_over)), hand_over);
  }
  EXPECT_EQ(decode_hand_over(std::string("future=1\0arg=x\0activation-token=cut", 35)),
            (HandOver{{"x"}, std::nullopt}));
  // An address that arrives cut off is no address.
  EXPECT_EQ(decode_hand_over(std::string("arg=x\0open=https://server.example/", 34)),
            (HandOver{{"x"}, std::nullopt}));
}

// What a running process of the version before the address record reads from a later start that
// brings one: the same command line and token, the address unseen.
TEST(HandOverMessage, TheAddressRecordLeavesTheOlderRecordsAsTheyWere) {
  const std::string with_address =
      encode_hand_over({{"verdanta:https://server.example/"}, "t", "https://server.example/"});
  const std::string without = encode_hand_over({{"verdanta:https://server.example/"}, "t"});
  EXPECT_TRUE(with_address.starts_with(without));
  EXPECT_EQ(with_address.substr(without.size()), std::string("open=https://server.example/\0", 29));
}

TEST(HandOverMessage, TokenFromTheEnvironmentPrefersTheActivationToken) {
  const struct {
    const char* activation;
    const char* startup;
    std::optional<std::string> token;
  } rows[] = {
      {nullptr, nullptr, std::nullopt},
      {nullptr, "x11-id_TIME5", "x11-id_TIME5"},
      {"wayland-token", "x11-id_TIME5", "wayland-token"},
      {"", "x11-id_TIME5", "x11-id_TIME5"},
  };
  for (const auto& row : rows) {
    row.activation ? ::setenv("XDG_ACTIVATION_TOKEN", row.activation, 1)
                   : ::unsetenv("XDG_ACTIVATION_TOKEN");
    row.startup ? ::setenv("DESKTOP_STARTUP_ID", row.startup, 1) : ::unsetenv("DESKTOP_STARTUP_ID");
    EXPECT_EQ(activation_token_from_environment(), row.token);
  }
  ::unsetenv("XDG_ACTIVATION_TOKEN");
  ::unsetenv("DESKTOP_STARTUP_ID");
}

TEST(PeerCheck, AcceptsTheSameUser) {
  int pair[2];
  // Both ends are made by this process, so the peer is certainly the same user.
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  EXPECT_TRUE(peer_is_same_user(pair[0]));
  ::close(pair[0]);
  ::close(pair[1]);
}

// Only root can act as another user; that is how a foreign peer is made here. The socket has an
// abstract name, so that the other user needs no way into a folder of ours.
TEST(PeerCheck, RefusesAnotherUser) {
  if (testing::skip_without_root()) {
    GTEST_SKIP() << "needs root to connect as another user";
  }
  ASSERT_EQ(::geteuid(), 0u) << "this test needs root to connect as another user";
  const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = "verdanta-peer-test-" + std::to_string(::getpid());
  // The zero byte left at the start of sun_path marks an abstract name. The process id in it keeps
  // test runs at the same time apart.
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  // Every byte within the given size belongs to an abstract name, so the size must end with the
  // last character and not cover the rest of sun_path.
  const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), size), 0);
  // Listening starts before the fork, so the child can connect at once without any signal from the
  // parent.
  ASSERT_EQ(::listen(listening, 1), 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child reports through its exit status alone and leaves with _exit, so that it does not run
  // the rest of the tests or the parent's exit handlers.
  if (child == 0) {
    int status = 1;
    // The group goes first; once the user is no longer root, the process may not change it.
    if (::setresgid(65534, 65534, 65534) == 0 && ::setresuid(65534, 65534, 65534) == 0) {
      const int connection = ::socket(AF_UNIX, SOCK_STREAM, 0);
      if (::connect(connection, reinterpret_cast<const sockaddr*>(&address), size) == 0) {
        char byte;
        // Blocking here keeps the connection open while the parent examines it. A result of 0
        // means that it was closed without a byte being sent.
        status = ::read(connection, &byte, 1) == 0 ? 0 : 1;  // until the other end closes
      }
    }
    ::_exit(status);
  }
  const int connection = ::accept(listening, nullptr, nullptr);
  ASSERT_GE(connection, 0);
  EXPECT_FALSE(peer_is_same_user(connection));
  ::close(connection);
  ::close(listening);
  // The connection had to be closed before this wait: the child ends only when its read returns,
  // so otherwise each would wait for the other.
  int status = -1;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace verdanta::platform
