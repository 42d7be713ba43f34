/*
 * Exercises the file that keeps window geometry by label. Each test gets its own temporary folder,
 * and nearly every call goes through a fresh WindowStateFile, so a value can reach a later call
 * only through the disk. Damaged content must read as nothing remembered and must not block later
 * writes.
 */
#include "shell/gtk/window_state.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace verdanta::shell::gtk {
namespace {

class WindowStateFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the trailing X characters in place, so this has to be a writable array.
    char pattern[] = "/tmp/verdanta-window-state-XXXXXX";
    folder_ = mkdtemp(pattern);
    // The config folder does not exist yet, so remember has to create it itself in the first test.
    path_ = folder_ / "config" / ".window-state.json";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  void write(const std::string& text) {
    std::filesystem::create_directories(path_.parent_path());
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the next read.
    std::ofstream(path_) << text;
  }

  std::filesystem::path folder_;
  std::filesystem::path path_;
};

TEST_F(WindowStateFileTest, RemembersEachLabelApartAcrossInstances) {
  const WindowGeometry selector{10, 20, 700, 800, false};
  const WindowGeometry server{-5, 0, 1280, 900, true};
  WindowStateFile(path_).remember("selector", selector);
  WindowStateFile(path_).remember("server-0123456789abcdef01234567", server);
  // Replaces the first selector entry and must leave the server entry, with its negative x,
  // untouched.
  WindowStateFile(path_).remember("selector", {30, 40, 640, 780, false});

  WindowStateFile reread(path_);
  EXPECT_EQ(reread.find("selector"), (WindowGeometry{30, 40, 640, 780, false}));
  EXPECT_EQ(reread.find("server-0123456789abcdef01234567"), server);
  EXPECT_EQ(reread.find("server-other"), std::nullopt);
  // No temporary file may stay beside the real one after writing.
  EXPECT_FALSE(std::filesystem::exists(path_.string() + ".tmp"));
}

TEST_F(WindowStateFileTest, DamagedContentCountsAsNothingRemembered) {
  // The rows move from broken JSON through wrong shapes to single bad fields: a zero width, a
  // fraction, a missing maximized, and 99999999999, which exceeds a 32-bit int.
  const struct {
    const char* text;
  } rows[] = {
      {"not json"},
      {"[1, 2]"},
      {R"({"selector": "wide"})"},
      {R"({"selector": {"x": 1, "y": 2, "width": 0, "height": 5, "maximized": false}})"},
      {R"({"selector": {"x": 1, "y": 2, "width": 3.5, "height": 5, "maximized": false}})"},
      {R"({"selector": {"x": 1, "y": 2, "width": 3, "height": 5}})"},
      {R"({"selector": {"x": 1, "y": 2, "width": 99999999999, "height": 5, "maximized": true}})"},
  };
  for (const auto& row : rows) {
    write(row.text);
    EXPECT_EQ(WindowStateFile(path_).find("selector"), std::nullopt) << row.text;
  }
  // A damaged file does not stop the next window from being remembered.
  WindowStateFile(path_).remember("selector", {1, 2, 3, 4, true});
  EXPECT_EQ(WindowStateFile(path_).find("selector"), (WindowGeometry{1, 2, 3, 4, true}));
}

}  // namespace
}  // namespace verdanta::shell::gtk
