/*
 * Checks that remove_browser_data deletes the folder of one profile id and reports whether that
 * folder is gone. The answer is about the end state: a folder that was not there counts as gone,
 * one that cannot be examined does not. Symbolic links are removed as links, so files outside the
 * profile folder survive.
 */
#include "profiles/browser_data.hpp"

#include <gtest/gtest.h>

#include "temp_folder.hpp"
#ifndef _WIN32
#include "without_permission_override.hpp"
#endif

namespace verdanta::profiles {
namespace {

using testing::TempFolder;
using testing::write_bytes;

constexpr char kId[] = "0123456789abcdef01234567";

class BrowserData : public ::testing::Test {
 protected:
  // temp_ has to stay the first member, because the initializers below it build their paths from
  // it and members are initialized in order of declaration.
  TempFolder temp_;
  std::filesystem::path data_ = temp_ / "data";
  std::filesystem::path folder_ = data_ / "profiles" / kId;
  std::filesystem::path outside_ = temp_ / "outside";
};

TEST_F(BrowserData, FolderLiesBelowProfilesUnderTheId) {
  EXPECT_EQ(browser_data_folder("/data", kId), std::filesystem::path("/data/profiles") / kId);
}

TEST_F(BrowserData, MissingFolderCountsAsGone) {
  // Not even data_ exists here, so missing parent folders count as gone too.
  EXPECT_TRUE(remove_browser_data(data_, kId));
}

// Taking a permission away works only where root's override can be dropped (POSIX).
#ifndef _WIN32
// A folder that cannot be looked at (here: no search permission on its parent) may still hold
// the data: it is not gone.
TEST_F(BrowserData, UnreachableFolderIsNotGone) {
  write_bytes(folder_ / "cookies.sqlite", "keep");
  std::filesystem::permissions(data_ / "profiles", std::filesystem::perms::none);
  const std::string gone = testing::run_without_permission_override(
      [&] { return remove_browser_data(data_, kId) ? "gone" : "not gone"; });
  // The permissions have to come back before the file is read below and before the temporary
  // folder is cleaned up.
  std::filesystem::permissions(data_ / "profiles", std::filesystem::perms::owner_all);
  EXPECT_EQ(gone, "not gone");
  EXPECT_EQ(testing::read_bytes(folder_ / "cookies.sqlite"), "keep");
}
#endif  // _WIN32

TEST_F(BrowserData, FolderIsDeletedWithEverythingInIt) {
  write_bytes(folder_ / "a/b/c", "x");
  EXPECT_TRUE(remove_browser_data(data_, kId));
  // symlink_status looks at the entry itself, so a link left behind would be noticed even if its
  // target were missing.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder_)));
  EXPECT_TRUE(std::filesystem::exists(data_ / "profiles"));
}

TEST_F(BrowserData, LinkInPlaceOfTheFolderIsRemovedNotItsTarget) {
  write_bytes(outside_ / "precious", "x");
  std::filesystem::create_directories(folder_.parent_path());
  std::filesystem::create_directory_symlink(outside_, folder_);

  EXPECT_TRUE(remove_browser_data(data_, kId));

  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder_)));
  // Deleting through the link would have emptied outside_, so this file shows that the target was
  // left alone.
  EXPECT_EQ(testing::read_bytes(outside_ / "precious"), "x");
}

TEST_F(BrowserData, LinksInsideTheFolderAreNotFollowed) {
  write_bytes(outside_ / "precious", "x");
  write_bytes(folder_ / "own", "y");
  std::filesystem::create_directory_symlink(outside_, folder_ / "link");

  EXPECT_TRUE(remove_browser_data(data_, kId));

  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder_)));
  EXPECT_EQ(testing::read_bytes(outside_ / "precious"), "x");
}

}  // namespace
}  // namespace verdanta::profiles
