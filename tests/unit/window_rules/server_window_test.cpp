/*
 * Checks how a saved profile becomes a server window: its title, its title bar colour, and the
 * settings with address, data folder, menu and hooks. Title and colour are tested on text alone;
 * style_server_window and server_window_settings run against a FakeShell, which holds windows by
 * label and records the addresses handed to the outside. The label comes from the profile's id, so
 * window and profile stay tied together when name and colour change. The hooks of one settings
 * object share state, so the order of calls in their test matters.
 */
#include "window_rules/server_window.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fake_shell/fake_shell.hpp"
#include "window_rules/server_window_title.hpp"
#include "window_rules/title_bar_color.hpp"

namespace verdanta::window_rules {
namespace {

// The id and the last field are fixed, so expected labels and folders can be spelt out in full,
// and two profiles made here share one label.
profiles::Profile profile(std::string name, std::string color, std::string origin) {
  return {"0123456789abcdef01234567", std::move(name), std::move(color), std::move(origin),
          "0123456789abcdef0123456789abcdef"};
}

TEST(ServerWindowTitle, NamesTheProfileAndTheHostPartOfItsOrigin) {
  struct Case {
    std::string name;
    std::string origin;
    std::string title;
  };
  const std::vector<Case> cases = {
      {"Büro", "https://server.example:8443", "Büro – server.example:8443 · Verdanta"},
      {"Büro", "https://server.example", "Büro – server.example · Verdanta"},
      {"IPv6", "https://[::1]:9443", "IPv6 – [::1]:9443 · Verdanta"},
      {"", "https://xn--bro-hoa.example", " – xn--bro-hoa.example · Verdanta"},
      // Never a saved origin, but the title must not fail on one.
      {"Alt", "server.example", "Alt – server.example · Verdanta"},
      {"Alt", "https://a://b", "Alt – a · Verdanta"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(server_window_title(c.name, c.origin), c.title) << c.origin;
  }
}

TEST(TitleBarColor, KnowsTheSixColourNamesExactly) {
  struct Case {
    std::string name;
    std::optional<shell::Rgb> rgb;
  };
  // Names match letter for letter: a capital or a trailing space gives no colour.
  const std::vector<Case> cases = {
      {"blue", shell::Rgb{29, 78, 216}},
      {"green", shell::Rgb{22, 101, 52}},
      {"red", shell::Rgb{153, 27, 27}},
      {"violet", shell::Rgb{91, 33, 182}},
      {"orange", shell::Rgb{154, 52, 18}},
      {"slate", shell::Rgb{51, 65, 85}},
      {"Blue", std::nullopt},
      {"pink", std::nullopt},
      {"", std::nullopt},
      {"green ", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(title_bar_color(c.name), c.rgb) << c.name;
  }
}

TEST(StyleServerWindow, SetsTitleAndColourAndFallsBackToTheDefaultTitleBar) {
  shell::FakeShell shell;
  auto green = profile("Büro", "green", "https://server.example");
  shell.add_window(server_window_label(green.id), "https://server.example/");
  style_server_window(shell, green);
  auto window = shell.window(server_window_label(green.id));
  EXPECT_EQ(window->title, "Büro – server.example · Verdanta");
  EXPECT_EQ(window->title_bar_color, (shell::Rgb{22, 101, 52}));

  // The copy keeps the id, so it addresses the same window. That window is green by now, so the
  // empty colour below shows that an unknown name clears the old colour and does not merely skip
  // the change.
  auto unknown = green;
  unknown.name = "Lager";
  unknown.color = "pink";
  style_server_window(shell, unknown);
  window = shell.window(server_window_label(green.id));
  EXPECT_EQ(window->title, "Lager – server.example · Verdanta");
  EXPECT_EQ(window->title_bar_color, std::nullopt);
}

TEST(ServerWindowSettings, GiveTheProfileItsOwnWindowDataAndMenu) {
  shell::FakeShell shell;
  const auto office = profile("Büro", "blue", "https://server.example:8443");
  const auto settings = server_window_settings(shell, office, "/data");
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->label, "server-0123456789abcdef01234567");
  EXPECT_EQ(settings->address, "https://server.example:8443/");
  EXPECT_EQ(settings->title, "Büro – server.example:8443 · Verdanta");
  EXPECT_EQ(settings->data_folder, "/data/profiles/0123456789abcdef01234567");
  EXPECT_EQ(
      std::vector({settings->width, settings->height, settings->min_width, settings->min_height}),
      std::vector({1280, 860, 420, 600}));
  EXPECT_FALSE(settings->command_bridge);
  ASSERT_TRUE(settings->menu);
  EXPECT_EQ(settings->menu->title, "Server");
  ASSERT_EQ(settings->menu->items.size(), 2u);
  EXPECT_EQ(settings->menu->items[0].id, "selector");
  EXPECT_EQ(settings->menu->items[0].label, "Serverauswahl öffnen");
  EXPECT_EQ(settings->menu->items[1].id, "reload");
  EXPECT_EQ(settings->menu->items[1].label, "Seite neu laden");
}

TEST(ServerWindowSettings, HooksJudgeByTheProfilesOrigin) {
  shell::FakeShell shell;
  const auto settings =
      server_window_settings(shell, profile("Büro", "blue", "https://server.example:8443"), "/d");
  ASSERT_TRUE(settings);
  const auto& hooks = settings->hooks;
  const auto clicked = [](std::string address) {
    return shell::Navigation{
        .address = std::move(address), .user_gesture = true, .top_level = true};
  };
  EXPECT_TRUE(hooks.allow_navigation(clicked("https://server.example:8443/login")));
  // The offline page only after the window's own offline decision has sent it there.
  EXPECT_FALSE(
      hooks.allow_navigation(clicked("verdanta://app/offline.html#https://server.example:8443")));
  // The call does more than answer: it changes what the navigation hook permits, so the very
  // address refused above passes below. It is asserted because the next check depends on it.
  ASSERT_TRUE(settings->offline->wants_offline_page({false, shell::WebErrorStatus::timeout, 0}));
  EXPECT_TRUE(
      hooks.allow_navigation(clicked("verdanta://app/offline.html#https://server.example:8443")));
  EXPECT_TRUE(hooks.allow_new_window(clicked("https://server.example:8443/popup")));
  // Even after that decision a popup may not show the offline page.
  EXPECT_FALSE(hooks.allow_new_window(clicked("verdanta://app/offline.html")));
  // No port means 443 here, not the profile's 8443, so the same host counts as foreign. The
  // address is refused in the window and handed to the outside, which uses up the shared
  // hand-over.
  EXPECT_FALSE(hooks.allow_navigation(clicked("https://server.example/")));
  // Both hooks, and with them the window's popups, share one fence and so one second between
  // hand-overs: the second foreign address right after the first goes nowhere.
  EXPECT_FALSE(hooks.allow_new_window(clicked("https://other.example/")));
  EXPECT_EQ(shell.opened_externally(), std::vector<std::string>({"https://server.example/"}));
}

TEST(ServerWindowSettings, ServeOnlyTheOfflinePageOfTheAssetOrigin) {
  shell::FakeShell shell;
  const auto settings =
      server_window_settings(shell, profile("Büro", "blue", "https://server.example"), "/d");
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->asset_paths,
            std::vector<std::string>({"/offline.html", "/offline.js", "/style.css", "/icon.png"}));
}

TEST(ServerWindowSettings, RefuseAnOriginThatIsNoAddress) {
  shell::FakeShell shell;
  // The scheme alone has no host to open, so an error comes back instead of settings, with the
  // origin quoted in the message.
  const auto settings = server_window_settings(shell, profile("Büro", "blue", "https://"), "/d");
  ASSERT_FALSE(settings);
  EXPECT_EQ(settings.error(), "„https://“ ist keine gültige Adresse.");
}

}  // namespace
}  // namespace verdanta::window_rules
