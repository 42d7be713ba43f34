/*
 * Fills a temporary folder with entries of chosen names, kinds, ages and owners, runs the clean-up
 * on it and checks both the returned count and what is left. The current time is passed in as an
 * argument, so an entry's age against the limit is exact and no test has to wait.
 */
#include "platform/linux/download_leftovers.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "root_only.hpp"
#include "temp_folder.hpp"

namespace verdanta::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TempFolder;
using testing::write_bytes;

// Rounding down keeps the nanoseconds from 0 to 999,999,999, as utimensat demands, even before
// 1970: -0.5 s becomes -1 s plus 500,000,000 ns. Access and change time get the same value, and a
// link is dated itself instead of its target.
void set_changed(const fs::path& entry, std::chrono::system_clock::time_point when) {
  const auto since = when.time_since_epoch();
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
  const timespec times[2] = {{seconds.count(), std::chrono::nanoseconds(since - seconds).count()},
                             {seconds.count(), std::chrono::nanoseconds(since - seconds).count()}};
  ASSERT_EQ(::utimensat(AT_FDCWD, entry.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << entry;
}

// A set, because directory iteration has no defined order.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(DownloadLeftovers, RemovesOnlyOldFilesOfOurPatternAndNothingBehindALink) {
  TempFolder downloads;
  TempFolder elsewhere;
  const auto now = std::chrono::system_clock::now();
  const auto old = now - kDownloadLeftoverAge - 1min;
  struct Entry {
    const char* name;
    std::chrono::system_clock::time_point changed;
    bool removed;
  };
  // The pattern is the prefix with its leading dot plus six letters or digits: "abc" is too short,
  // "abcdefg" too long, and "ab.def" has six characters but a dot among them. An entry exactly as
  // old as the limit already goes; one minute younger stays.
  const Entry files[] = {
      {".verdanta-download-Ab12Cd", old, true},
      {".verdanta-download-zzzzzz", now - kDownloadLeftoverAge, true},
      // Possibly still being written.
      {".verdanta-download-Xy34Zw", now - kDownloadLeftoverAge + 1min, false},
      {".verdanta-download-Fresh1", now, false},
      // Not our pattern.
      {"verdanta-download-Ab12Cd", old, false},
      {".verdanta-download-abc", old, false},
      {".verdanta-download-abcdefg", old, false},
      {".verdanta-download-ab.def", old, false},
      {".verdanta-download-", old, false},
      {"bericht.pdf", old, false},
  };
  for (const auto& file : files) {
    write_bytes(downloads / file.name, "content");
    // Must follow the write, which would set the time back to the present.
    set_changed(downloads / file.name, file.changed);
  }
  // A link and a folder of our pattern: neither is a file of ours, and a link is not followed.
  write_bytes(elsewhere / "kept.txt", "content");
  set_changed(elsewhere / "kept.txt", old);
  fs::create_symlink(elsewhere / "kept.txt", downloads / ".verdanta-download-Link01");
  // With an old date and a matching name, the kind of entry is the one reason left to spare the
  // link and the folder below.
  set_changed(downloads / ".verdanta-download-Link01", old);
  fs::create_directory(downloads / ".verdanta-download-Dir001");
  set_changed(downloads / ".verdanta-download-Dir001", old);

  // Two rows of the table are marked as removed.
  EXPECT_EQ(remove_download_leftovers(downloads.path(), now), 2U);
  std::set<std::string> expected = {".verdanta-download-Link01", ".verdanta-download-Dir001"};
  for (const auto& file : files) {
    if (!file.removed) {
      expected.insert(file.name);
    }
  }
  EXPECT_EQ(names_in(downloads.path()), expected);
  EXPECT_TRUE(fs::exists(elsewhere / "kept.txt"));
  // A folder that does not exist counts as nothing to remove.
  EXPECT_EQ(remove_download_leftovers(downloads / "missing", now), 0U);
}

TEST(DownloadLeftovers, LeavesAnotherUsersFiles) {
  if (testing::skip_without_root()) {
    GTEST_SKIP() << "needs root to give a file to another user";
  }
  TempFolder downloads;
  const auto now = std::chrono::system_clock::now();
  const auto name = downloads / ".verdanta-download-Other1";
  write_bytes(name, "content");
  ASSERT_EQ(::chown(name.c_str(), 65534, 65534), 0);
  // Name and age both qualify and root could delete the file, so its survival shows that the owner
  // is checked.
  set_changed(name, now - 2 * kDownloadLeftoverAge);
  EXPECT_EQ(remove_download_leftovers(downloads.path(), now), 0U);
  EXPECT_TRUE(fs::exists(name));
}

}  // namespace
}  // namespace verdanta::platform
