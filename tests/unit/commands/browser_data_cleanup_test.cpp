#include "commands/browser_data_cleanup.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "command_fixture.hpp"
#include "missing.hpp"

namespace verdanta::commands {
namespace {

constexpr char kId[] = "0123456789abcdef01234567";
constexpr char kOther[] = "89abcdef0123456789abcdef";

// Sets or clears the immutable flag, which stops even root from deleting inside the folder.
bool set_immutable(const std::filesystem::path& folder, bool on) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) {
    return false;
  }
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}

class Cleanup : public CommandTest {
 protected:
  std::filesystem::path folder_ = data_folder_ / "profiles" / kId;
};

TEST_F(Cleanup, DeletesTheFolderAndForgetsOnlyItsId) {
  start(profiles::NoPolicy{}, {{}, {kId, kOther, kId}});
  testing::write_bytes(folder_ / "a" / "b", "x");
  cleanup_->start(kId);
  cleanup_->wait_until_idle();
  EXPECT_FALSE(std::filesystem::exists(folder_));
  EXPECT_EQ(in_memory().pending_delete, std::vector<std::string>{kOther});
  EXPECT_EQ(on_disk(), in_memory());
}

TEST_F(Cleanup, ALinkInPlaceOfTheFolderIsRemovedWithoutTouchingItsTarget) {
  start(profiles::NoPolicy{}, {{}, {kId}});
  const auto outside = temp_ / "outside";
  testing::write_bytes(outside / "precious", "x");
  std::filesystem::create_directories(folder_.parent_path());
  std::filesystem::create_directory_symlink(outside, folder_);
  cleanup_->start(kId);
  cleanup_->wait_until_idle();
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder_)));
  EXPECT_EQ(testing::read_bytes(outside / "precious"), "x");
  EXPECT_TRUE(in_memory().pending_delete.empty());
}

TEST_F(Cleanup, FailedSaveIsIgnored) {
  start(profiles::NoPolicy{}, {{}, {kId}});
  block_saving();
  cleanup_->start(kId);
  cleanup_->wait_until_idle();
  EXPECT_TRUE(in_memory().pending_delete.empty());
  EXPECT_FALSE(on_disk());
}

TEST_F(Cleanup, AFolderThatCannotBeDeletedStaysListedForTheNextStart) {
  start(profiles::NoPolicy{}, {{}, {kId}});
  testing::write_bytes(folder_ / "locked", "x");
  if (!set_immutable(folder_, true)) {
    VERDANTA_MISSING(
        "the immutable flag (root, and a temporary folder on a file system that has it)");
  }
  cleanup_->start(kId);
  cleanup_->wait_until_idle();
  ASSERT_TRUE(set_immutable(folder_, false));
  EXPECT_TRUE(std::filesystem::exists(folder_ / "locked"));
  EXPECT_EQ(in_memory().pending_delete, std::vector<std::string>{kId});
  EXPECT_FALSE(on_disk());
}

// The program ends while a clean-up pauses before its first attempt: the clean-up stops at once,
// its thread is joined, and the id waits for the next start. Without the stop the pause would
// hold the end of the test for an hour.
TEST_F(Cleanup, StoppingEndsThePauseAndKeepsTheIdListed) {
  start(profiles::NoPolicy{}, {{}, {kId}}, {}, std::chrono::hours(1));
  testing::write_bytes(folder_ / "a", "x");
  cleanup_->start(kId);
  cleanup_.reset();
  EXPECT_TRUE(std::filesystem::exists(folder_ / "a"));
  EXPECT_EQ(in_memory().pending_delete, std::vector<std::string>{kId});
}

}  // namespace
}  // namespace verdanta::commands
