#include "window_rules/selection_window.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "fake_shell/fake_shell.hpp"

namespace verdanta::window_rules {
namespace {

TEST(SelectionWindow, IsCreatedWithItsOwnDataFolderAndTheBridge) {
  shell::FakeShell shell;
  ASSERT_TRUE(show_selection_window(shell, "/data"));
  const auto window = shell.window("selector");
  ASSERT_TRUE(window);
  const auto& settings = window->settings;
  EXPECT_EQ(settings.address, "verdanta://app/index.html");
  EXPECT_EQ(settings.title, "Verdanta – Serverauswahl");
  EXPECT_EQ(std::vector({settings.width, settings.height, settings.min_width, settings.min_height}),
            std::vector({620, 760, 420, 520}));
  EXPECT_EQ(settings.data_folder, "/data/selector");
  EXPECT_FALSE(settings.menu);
  EXPECT_TRUE(settings.command_bridge);
  ASSERT_TRUE(settings.hooks.allow_navigation);
  EXPECT_TRUE(settings.hooks.allow_navigation({.address = "verdanta://app/index.html"}));
  EXPECT_FALSE(settings.hooks.allow_navigation(
      {.address = "https://server.example/", .user_gesture = true, .top_level = true}));
  EXPECT_FALSE(settings.asset_paths);
}

TEST(SelectionWindow, IsBroughtForwardWhenOpenAndCreatedAgainAfterClosing) {
  shell::FakeShell shell;
  ASSERT_TRUE(show_selection_window(shell, "/data"));
  EXPECT_TRUE(shell.shown().empty());

  // The fake shell refuses a second window with the same label, so success means "not created".
  ASSERT_TRUE(show_selection_window(shell, "/data"));
  EXPECT_EQ(shell.shown(), std::vector<std::string>{"selector"});

  shell.request_close("selector");
  ASSERT_TRUE(show_selection_window(shell, "/data"));
  EXPECT_EQ(shell.shown(), std::vector<std::string>{"selector"});
  EXPECT_TRUE(shell.has_window("selector"));
}

TEST(SelectionWindow, ReportsAFailedCreationWithTheShellsText) {
  shell::FakeShell shell;
  shell.fail_next_create("Keine Anzeige verfügbar");
  const auto shown = show_selection_window(shell, "/data");
  ASSERT_FALSE(shown);
  EXPECT_EQ(shown.error(), "Das Fenster konnte nicht geöffnet werden: Keine Anzeige verfügbar");
}

TEST(SelectionWindowNavigation, StaysOnTheAssetOrigin) {
  struct Case {
    std::string address;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"verdanta://app/index.html", true},
      {"verdanta://app/offline.html#x", true},
      {"verdanta://app:8080/anything?q", true},
      {"VERDANTA://app/index.html", true},
      {"verdanta://other/index.html", false},
      {"verdanta:app/index.html", false},
      // A network page on a host named like ours is not one of our pages.
      {"https://app/index.html", false},
      {"http://app/", false},
      {"https://server.example/", false},
      {"about:blank", false},
      {"file:///index.html", false},
      {"", false},
      {"no address", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(selection_window_allows(c.address), c.allowed) << c.address;
  }
}

}  // namespace
}  // namespace verdanta::window_rules
