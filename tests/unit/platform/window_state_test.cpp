/*
 * Checks how window geometries are kept under labels in a JSON file and brought back onto the
 * screen. The fixture tests go through WindowStateFile and a real file in a temporary folder, the
 * WindowStateText tests pass strings straight to read_window_states and write_window_states, and
 * the last test covers fit_into. Reading is lenient with a single entry and strict with the text
 * as a whole: a malformed entry is left out while its neighbour stays, but text that is broken,
 * nested too deeply or too long yields nothing.
 */
#include "platform/window_state.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "platform/window_state_text.hpp"

namespace verdanta::platform {
namespace {

// One member without the enclosing braces, so that tests can set it beside other entries in an
// object. Its numbers must stay equal to kSelectorGeometry, which is the expected result of
// reading it.
constexpr char kSelector[] =
    R"("selector": {"x": 10, "y": -20, "width": 700, "height": 800, "maximized": false})";
const WindowGeometry kSelectorGeometry{10, -20, 700, 800, false};

class WindowStateFileTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the X's in place, so the pattern has to be a writable array. The config
  // folder is not made here: a test that remembers without calling write() first depends on
  // remember() making it.
  void SetUp() override {
    char pattern[] = "/tmp/verdanta-window-state-XXXXXX";
    folder_ = mkdtemp(pattern);
    path_ = folder_ / "config" / ".window-state.json";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  void write(const std::string& text) {
    std::filesystem::create_directories(path_.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a test reads the file.
    std::ofstream(path_) << text;
  }

  std::filesystem::path folder_;
  std::filesystem::path path_;
};

TEST_F(WindowStateFileTest, RemembersEachLabelApartAcrossInstances) {
  const WindowGeometry selector{10, 20, 700, 800, false};
  const WindowGeometry server{-5, 0, 1280, 900, true};
  // A new instance makes each of these calls, so the server entry outlives the third one only if
  // an instance carries over what the file already held. That third call replaces the selector
  // geometry instead of adding a second one.
  WindowStateFile(path_).remember("selector", selector);
  WindowStateFile(path_).remember("server-0123456789abcdef01234567", server);
  WindowStateFile(path_).remember("selector", {30, 40, 640, 780, false});

  WindowStateFile reread(path_);
  EXPECT_EQ(reread.find("selector"), (WindowGeometry{30, 40, 640, 780, false}));
  EXPECT_EQ(reread.find("server-0123456789abcdef01234567"), server);
  EXPECT_EQ(reread.find("server-other"), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(path_.string() + ".tmp"));
}

TEST_F(WindowStateFileTest, DamagedContentCountsAsNothingRemembered) {
  // The rows run from text that is no JSON, through a wrong outer type and a wrong entry type, to
  // entries with a bad or absent member. The last width, 99999999999, does not fit in 32 bits.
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

// The file is read once; a window that opens later uses what was read then.
TEST_F(WindowStateFileTest, IsReadOnceWhenMade) {
  write(std::string("{") + kSelector + "}");
  WindowStateFile states(path_);
  std::filesystem::remove(path_);
  // With the file deleted, the geometry can only come from what the constructor read.
  EXPECT_EQ(states.find("selector"), kSelectorGeometry);
}

TEST_F(WindowStateFileTest, WrittenFileIsTheUsersAlone) {
  // Under mask 022 a file created with the usual mode 0666 ends up as 0644, so owner-only access
  // has to come from the code under test. A stricter mask inherited from the shell could hide a
  // mistake.
  const mode_t old_mask = ::umask(022);
  WindowStateFile(path_).remember("selector", kSelectorGeometry);
  ::umask(old_mask);
  EXPECT_EQ(std::filesystem::status(path_).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(WindowStateText, KeepsWellFormedEntriesAndLeavesOutTheRest) {
  const struct {
    const char* entry;
  } bad[] = {
      {R"("a": "wide")"},
      {R"("a": [1, 2])"},
      {R"("a": null)"},
      {R"("a": {"x": 1, "y": 2, "width": 0, "height": 5, "maximized": false})"},
      {R"("a": {"x": 1, "y": 2, "width": 3, "height": -5, "maximized": false})"},
      {R"("a": {"x": 1, "y": 2, "width": 3.5, "height": 5, "maximized": false})"},
      {R"("a": {"x": 1, "y": 2, "width": 3, "height": 5})"},
      {R"("a": {"x": 1, "y": 2, "width": 3, "height": 5, "maximized": 1})"},
      {R"("a": {"x": "1", "y": 2, "width": 3, "height": 5, "maximized": true})"},
      {R"("a": {"x": 1, "x": 1, "y": 2, "width": 3, "height": 5, "maximized": true})"},
      {R"("a": {"x": 1, "y": 2, "width": 3, "height": 5, "maximized": true, "z": 0})"},
      {R"("a": {"x": 1000001, "y": 2, "width": 3, "height": 5, "maximized": true})"},
      {R"("a": {"x": -1000001, "y": 2, "width": 3, "height": 5, "maximized": true})"},
      {R"("a": {"x": 1, "y": 2, "width": 18446744073709551615, "height": 5, "maximized": true})"},
  };
  // The bad entry stands before the good one, so the reader has to go on past it. A repeated
  // member counts as bad even with equal values, and so does an unknown one. 1000001 is just past
  // the coordinate limit, and 18446744073709551615 is 2^64 - 1, which would turn into -1 in a
  // careless signed conversion.
  for (const auto& row : bad) {
    const auto states = read_window_states(std::string("{") + row.entry + ", " + kSelector + "}");
    EXPECT_EQ(states, (WindowStates{{"selector", kSelectorGeometry}})) << row.entry;
  }
  // The entry under this label is well formed, so its 101 characters are the reason it is left
  // out.
  const std::string long_label(101, 'l');
  EXPECT_EQ(read_window_states("{\"" + long_label + R"(": {"x": 1, "y": 2, "width": 3, )" +
                               R"("height": 5, "maximized": true}, )" + kSelector + "}"),
            (WindowStates{{"selector", kSelectorGeometry}}));
  // A label given twice keeps neither of its entries.
  EXPECT_EQ(read_window_states(std::string("{") + kSelector + ", " + kSelector + "}"),
            WindowStates{});
}

TEST(WindowStateText, ReadsWhatItWrites) {
  // The coordinates sit exactly on the limits of -1000000 and 1000000, which are still accepted,
  // and the width is 1, the smallest above the rejected 0.
  const WindowStates states{{"selector", kSelectorGeometry},
                            {"server-0123456789abcdef01234567", {-1000000, 1000000, 1, 2, true}}};
  EXPECT_EQ(read_window_states(write_window_states(states)), states);
  EXPECT_EQ(read_window_states("{}"), WindowStates{});
}

TEST(WindowStateText, HostileTextYieldsNothing) {
  // Well-formed JSON with 200000 levels, enough to exhaust the stack of a parser that recurses
  // without a depth limit.
  const std::string deep_objects = [] {
    std::string text;
    for (int level = 0; level < 200000; ++level) {
      text += "{\"a\":";
    }
    return text + "1" + std::string(200000, '}');
  }();
  const std::string deep_arrays =
      "{\"a\":" + std::string(200000, '[') + std::string(200000, ']') + "}";
  // The third level of nesting is one too many, whether it is an object or an empty list, and it
  // costs the valid selector entry too. A list directly under a label, at the second level, costs
  // just its own entry.
  const std::string object_too_deep =
      std::string("{") + kSelector + R"(, "b": {"x": {"y": 1}})" + "}";
  const std::string list_too_deep = std::string("{") + kSelector + R"(, "b": {"q": []})" + "}";
  // Trailing spaces are legal in JSON, so the size alone makes this text fail.
  const std::string padded =
      std::string("{") + kSelector + "}" + std::string(kWindowStateLimit, ' ');
  for (const std::string& text :
       {deep_objects, deep_arrays, object_too_deep, list_too_deep, padded, std::string("[]"),
        std::string("7"), std::string("{") + kSelector + "} trailing", std::string("")}) {
    EXPECT_EQ(read_window_states(text), WindowStates{}) << text.substr(0, 60);
  }
  // Just below the size limit the file still counts.
  const std::string filled = std::string("{") + kSelector + "}";
  // The padding brings the text to exactly kWindowStateLimit bytes, so the limit itself is still
  // accepted.
  EXPECT_EQ(read_window_states(filled + std::string(kWindowStateLimit - filled.size(), ' ')),
            (WindowStates{{"selector", kSelectorGeometry}}));
}

TEST(FitInto, KeepsTheWindowWholeInsideTheWorkArea) {
  const ScreenArea area{0, 30, 1920, 1050};
  // The area covers x from 0 to 1920 and y from 30 to 1080. In the second row x becomes 1920 - 800
  // = 1120 and y becomes 1080 - 600 = 480. A size larger than the area is cut to it, which leaves
  // 0, 30 as the one possible position. The maximized flag passes through unchanged.
  const struct {
    WindowGeometry remembered;
    WindowGeometry fitted;
  } rows[] = {
      {{100, 100, 800, 600, false}, {100, 100, 800, 600, false}},
      {{5000, 4000, 800, 600, true}, {1120, 480, 800, 600, true}},
      {{-300, 0, 800, 600, false}, {0, 30, 800, 600, false}},
      {{100, 100, 4000, 3000, false}, {0, 30, 1920, 1050, false}},
      {{-2000, 200, 1920, 1050, false}, {0, 30, 1920, 1050, false}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(fit_into(row.remembered, area), row.fitted)
        << row.remembered.x << "," << row.remembered.y;
  }
  // Without a usable area the geometry stays as it was.
  EXPECT_EQ(fit_into({5000, 4000, 800, 600, false}, {0, 0, 0, 0}),
            (WindowGeometry{5000, 4000, 800, 600, false}));
}

}  // namespace
}  // namespace verdanta::platform
