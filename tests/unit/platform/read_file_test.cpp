/*
 * Reads real entries of a temporary folder under a byte limit and tells three outcomes apart:
 * content, no such file, and failure with a reason. A missing file is a success without content,
 * so callers have to check the result first and the optional inside it second.
 */
#include "platform/read_file.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/os_error_text.hpp"
#include "temp_folder.hpp"

namespace verdanta::platform {
namespace {

using testing::TempFolder;
using testing::write_bytes;

TEST(ReadFile, ReadsARegularFileUpToItsLimit) {
  TempFolder folder;
  write_bytes(folder / "exact", std::string(100'000, 'x'));
  // The limit is inclusive: 100,000 bytes pass here, and 100,001 fail in the next test.
  const auto exact = read_file(folder / "exact", 100'000);
  ASSERT_TRUE(exact) << exact.error();
  ASSERT_TRUE(exact.value());
  EXPECT_EQ(exact.value()->size(), 100'000U);

  write_bytes(folder / "empty", "");
  // An empty file is present with content "", even at a limit of 0.
  const auto empty = read_file(folder / "empty", 0);
  ASSERT_TRUE(empty && empty.value());
  EXPECT_EQ(**empty, "");

  // The folder above is missing too, and that still counts as no file.
  const auto missing = read_file(folder / "missing" / "file", 10);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing.value());
}

// None of these may hold up the reader or grow it: each fails at once with its reason.
TEST(ReadFile, RefusesWhatIsNoRegularFileAndWhatIsTooLong) {
  TempFolder folder;
  write_bytes(folder / "long", std::string(100'001, 'x'));
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  // Links are followed, so what counts is the endless device behind this one.
  std::filesystem::create_symlink("/dev/zero", folder / "zeros");
  std::filesystem::create_symlink(folder / "pipe", folder / "link-to-pipe");
  std::filesystem::create_directory(folder / "folder");
  struct Case {
    const char* name;
    std::string failure;
  };
  // A folder reports the system's own error instead of the general refusal that pipes and devices
  // get.
  for (const auto& c : {
           Case{"long", kFileTooLarge},
           // Nobody writes into the pipe: a reader that waited would wait for good.
           Case{"pipe", kNotARegularFile},
           Case{"link-to-pipe", kNotARegularFile},
           Case{"zeros", kNotARegularFile},
           Case{"folder", os_error_text(EISDIR)},
       }) {
    const auto read = read_file(folder / c.name, 100'000);
    ASSERT_FALSE(read) << c.name;
    EXPECT_EQ(read.error(), c.failure) << c.name;
  }
}

}  // namespace
}  // namespace verdanta::platform
