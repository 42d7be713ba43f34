#include "window_rules/server_menu.hpp"

#include <gtest/gtest.h>

#include "fake_shell/fake_shell.hpp"

namespace verdanta::window_rules {
namespace {

constexpr auto kLabel = "server-0123456789abcdef01234567";

TEST(ServerMenu, ReloadHandsOneScriptToThatWindowOnly) {
  shell::FakeShell shell;
  shell.add_window(kLabel, "https://server.example/");
  shell.add_window("server-ffffffffffffffffffffffff", "https://other.example/");
  run_server_menu_item(shell, "/data", kLabel, "reload");
  EXPECT_EQ(shell.window(kLabel)->scripts.size(), 1u);
  EXPECT_TRUE(shell.window("server-ffffffffffffffffffffffff")->scripts.empty());
  EXPECT_EQ(shell.run_spawned(), 0u);
}

TEST(ServerMenu, ReloadOfAWindowThatIsGoneDoesNothing) {
  shell::FakeShell shell;
  testing::internal::CaptureStderr();
  run_server_menu_item(shell, "/data", kLabel, "reload");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ServerMenu, SelectorShowsTheSelectionWindowFromATaskNotTheHook) {
  shell::FakeShell shell;
  shell.add_window(kLabel, "https://server.example/");
  run_server_menu_item(shell, "/data", kLabel, "selector");
  EXPECT_FALSE(shell.has_window("selector"));
  EXPECT_EQ(shell.run_spawned(), 1u);
  const auto selection = shell.window("selector");
  ASSERT_TRUE(selection);
  EXPECT_EQ(selection->settings.data_folder, "/data/selector");

  // A second use brings the same window forward.
  run_server_menu_item(shell, "/data", kLabel, "selector");
  EXPECT_EQ(shell.run_spawned(), 1u);
  EXPECT_EQ(shell.shown(), std::vector<std::string>{"selector"});
}

TEST(ServerMenu, SelectorFailureGoesToStandardError) {
  shell::FakeShell shell;
  shell.fail_next_create("Keine Anzeige");
  run_server_menu_item(shell, "/data", kLabel, "selector");
  testing::internal::CaptureStderr();
  shell.run_spawned();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Das Fenster konnte nicht geöffnet werden: Keine Anzeige\n");
}

TEST(ServerMenu, OtherItemsDoNothing) {
  shell::FakeShell shell;
  shell.add_window(kLabel, "https://server.example/");
  run_server_menu_item(shell, "/data", kLabel, "quit");
  EXPECT_TRUE(shell.window(kLabel)->scripts.empty());
  EXPECT_EQ(shell.run_spawned(), 0u);
}

}  // namespace
}  // namespace verdanta::window_rules
