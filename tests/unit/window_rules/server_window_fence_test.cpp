#include "window_rules/server_window_fence.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "fake_shell/fake_shell.hpp"
#include "url/url.hpp"
#include "window_rules/external_opening.hpp"
#include "window_rules/same_server_rule.hpp"

namespace verdanta::window_rules {
namespace {

constexpr std::string_view kOrigin = "https://server.example:8443";

TEST(SameServerRule, PassesOnlyTheProfilesOwnOriginAndItsOwnDocuments) {
  struct Case {
    std::string address;
    bool same;
  };
  const std::vector<Case> cases = {
      {"https://server.example:8443/", true},
      {"https://server.example:8443/files/a?b=c#d", true},
      {"HTTPS://SERVER.EXAMPLE:8443/x", true},  // the parser normalises case
      {"https://user:pw@server.example:8443/", true},
      {"about:blank", true},
      {"about:srcdoc", true},
      {"about:blank#top", true},
      {"about:config", false},
      {"about:Blank", false},
      {"about:blank/x", false},
      {"about://blank", false},
      {"about:", false},
      // A blob: address belongs to the origin inside it.
      {"blob:https://server.example:8443/0f1e2d", true},
      {"blob:https://other.example/0f1e2d", false},
      {"blob:https://server.example/0f1e2d", false},
      {"blob:http://server.example:8443/0f1e2d", false},
      {"blob:null/0f1e2d", false},
      {"blob:verdanta://app/0f1e2d", false},
      {"blob:blob:https://server.example:8443/0f1e2d", false},
      {"http://server.example:8443/", false},
      {"https://server.example/", false},
      {"https://server.example:443/", false},
      {"https://server.example:8444/", false},
      {"https://www.server.example:8443/", false},
      {"https://server.example.:8443/", false},
      {"wss://server.example:8443/", false},
      {"verdanta://app/offline.html", false},
      {"data:text/html,hi", false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(testing::Message() << "row " << i << ": " << c.address);
    const auto parsed = url::parse(c.address);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(is_same_server(*parsed, kOrigin), c.same);
  }
}

TEST(SameServerRule, DefaultPortIsLeftOutOfTheComparedOrigin) {
  EXPECT_TRUE(
      is_same_server(*url::parse("https://server.example:443/a"), "https://server.example"));
  EXPECT_TRUE(
      is_same_server(*url::parse("blob:https://server.example:443/a"), "https://server.example"));
  EXPECT_FALSE(
      is_same_server(*url::parse("https://server.example:8443/"), "https://server.example"));
}

// A clock the test moves by hand.
struct ManualClock {
  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
  HandOverLimit::Clock clock() {
    return [this] { return now; };
  }
};

shell::Navigation clicked(std::string address) {
  return {.address = std::move(address), .user_gesture = true, .top_level = true};
}

// What each rule does with one address the user clicked: allow it, and what it hands to the
// default application.
struct FenceCase {
  std::string address;
  bool navigation_allowed;
  bool new_window_allowed;
  std::vector<std::string> opened;  // by either rule, the same for both
};

TEST(ServerWindowFence, KeepsTheWindowOnItsServerAndHandsOnlySafeSchemesOutside) {
  const std::vector<FenceCase> cases = {
      {"https://server.example:8443/page", true, true, {}},
      // A new window without an address of its own only for the server's own document (below).
      {"about:blank", true, false, {}},
      {"about:srcdoc", true, false, {}},
      {"blob:https://server.example:8443/1234", true, true, {}},
      // A foreign blob: or about: page is foreign content: refused, and handed to nobody.
      {"blob:https://other.example/1234", false, false, {}},
      {"about:config", false, false, {}},
      // The offline page is the one page of ours a server window may show, but only when the
      // program sends it there (below), and never as a new window.
      {"verdanta://app/offline.html#https://server.example:8443", false, false, {}},
      {"verdanta://app/offline.html?x#y", false, false, {}},
      {"verdanta://app/index.html", false, false, {}},
      {"verdanta://app/offline.html/", false, false, {}},
      // A network page named like the asset host is foreign, not ours.
      {"https://app/offline.html", false, false, {"https://app/offline.html"}},
      {"http://server.example:8443/", false, false, {"http://server.example:8443/"}},
      {"https://other.example/a b", false, false, {"https://other.example/a%20b"}},
      {"https://other.example", false, false, {"https://other.example/"}},
      {"mailto:someone@other.example", false, false, {"mailto:someone@other.example"}},
      {"tel:+49301234", false, false, {"tel:+49301234"}},
      {"file:///etc/passwd", false, false, {}},
      {"data:text/html,<b>x</b>", false, false, {}},
      {"javascript:alert(1)", false, false, {}},
      {"ftp://other.example/", false, false, {}},
      {"ms-settings:network", false, false, {}},
      {"not an address", false, false, {}},
      {"", false, false, {}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(testing::Message() << "row " << i << ": " << c.address);
    shell::FakeShell navigation_shell;
    ServerWindowFence navigation_fence(navigation_shell, std::string(kOrigin));
    EXPECT_EQ(navigation_fence.allow_navigation(clicked(c.address)), c.navigation_allowed);
    const auto expected_navigation = c.navigation_allowed ? std::vector<std::string>{} : c.opened;
    EXPECT_EQ(navigation_shell.opened_externally(), expected_navigation);

    shell::FakeShell new_window_shell;
    ServerWindowFence new_window_fence(new_window_shell, std::string(kOrigin));
    EXPECT_EQ(new_window_fence.allow_new_window(clicked(c.address)), c.new_window_allowed);
    const auto expected_new_window = c.new_window_allowed ? std::vector<std::string>{} : c.opened;
    EXPECT_EQ(new_window_shell.opened_externally(), expected_new_window);
  }
}

// Only what the user started in the window itself leaves it; the verdict on the address is the
// same either way.
TEST(ServerWindowFence, HandsOverOnlyTopLevelNavigationsTheUserStarted) {
  struct Case {
    bool user_gesture;
    bool top_level;
    bool handed_over;
  };
  const std::vector<Case> cases = {
      {true, true, true},
      {false, true, false},   // a script's own location change, or its redirect
      {true, false, false},   // a click inside an iframe
      {false, false, false},  // a hidden iframe's source
  };
  for (const auto& address : {"https://other.example/", "mailto:a@other.example", "tel:+4930"}) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const auto& c = cases[i];
      SCOPED_TRACE(testing::Message() << "row " << i << ": " << address);
      const shell::Navigation navigation{
          .address = address, .user_gesture = c.user_gesture, .top_level = c.top_level};
      shell::FakeShell shell;
      ServerWindowFence fence(shell, std::string(kOrigin));
      EXPECT_FALSE(fence.allow_navigation(navigation));
      EXPECT_FALSE(fence.allow_new_window(navigation));
      EXPECT_EQ(shell.opened_externally().size(), c.handed_over ? 1u : 0u);
    }
  }
  // Its own server is shown however the load began.
  shell::FakeShell shell;
  ServerWindowFence fence(shell, std::string(kOrigin));
  EXPECT_TRUE(fence.allow_navigation({.address = "https://server.example:8443/next"}));
}

// A new window shows the server's own page, or one without an address of its own (which its
// opener fills) when the server's own document asks: never for a foreign frame's page.
TEST(ServerWindowFence, OpensBlankWindowsOnlyForTheServersOwnDocument) {
  struct Case {
    std::string address;
    bool by_server_document;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"https://server.example:8443/chat", false, true},
      {"https://server.example:8443/chat", true, true},
      {"about:blank", true, true},
      {"", true, true},
      {"about:blank#x", true, true},
      {"about:blank", false, false},
      {"", false, false},
      {"about:srcdoc", false, false},
      {"about:config", true, false},
      {"https://other.example/", true, false},
      {"verdanta://app/offline.html#https://server.example:8443", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address + (c.by_server_document ? " by the server" : " by a foreign frame"));
    shell::FakeShell shell;
    ServerWindowFence fence(shell, std::string(kOrigin));
    auto navigation = clicked(c.address);
    navigation.by_server_document = c.by_server_document;
    EXPECT_EQ(fence.allow_new_window(navigation), c.allowed);
  }
}

// One click opens one popup: the engine marks every window.open of a click as the user's, so
// after a popup the next waits a second; refused ones use nothing up, and a page on its own
// opens none.
TEST(ServerWindowFence, OpensOnePopupForEachGesture) {
  using std::chrono::milliseconds;
  ManualClock clock;
  shell::FakeShell shell;
  ServerWindowFence fence(shell, std::string(kOrigin), HandOverLimit(), nullptr,
                          HandOverLimit(clock.clock()));
  const auto same = clicked("https://server.example:8443/popup");
  EXPECT_FALSE(fence.allow_new_window({.address = same.address, .top_level = true}));
  EXPECT_FALSE(fence.allow_new_window(clicked("about:blank")));
  EXPECT_TRUE(fence.allow_new_window(same));
  for (int i = 0; i < 50; ++i) {
    EXPECT_FALSE(fence.allow_new_window(same)) << i;
  }
  clock.now += milliseconds(999);
  EXPECT_FALSE(fence.allow_new_window(same));
  clock.now += milliseconds(1);
  EXPECT_TRUE(fence.allow_new_window(same));
  // A foreign new window is handed over under its own limit and takes no popup.
  clock.now += milliseconds(1000);
  EXPECT_FALSE(fence.allow_new_window(clicked("https://other.example/")));
  EXPECT_TRUE(fence.allow_new_window(same));
  EXPECT_EQ(shell.opened_externally(), std::vector<std::string>{"https://other.example/"});
}

// The offline page opens only when the program sends the window there: a page that navigates
// to it, with any address in its fragment, is refused, and so is a second load after the one
// the decision asked for.
TEST(OfflinePageGate, LetsInOnlyTheLoadTheProgramAskedFor) {
  const std::string own = "verdanta://app/offline.html#https://server.example:8443";
  shell::FakeShell shell;
  auto gate = std::make_shared<OfflinePageGate>(kOrigin);
  ServerWindowFence fence(shell, std::string(kOrigin), HandOverLimit(), gate);
  EXPECT_EQ(gate->address(), own);
  EXPECT_FALSE(fence.allow_navigation(clicked(own)));
  EXPECT_FALSE(gate->wants_offline_page({true, shell::WebErrorStatus::unknown, 200}));
  EXPECT_FALSE(fence.allow_navigation(clicked(own)));

  EXPECT_TRUE(gate->wants_offline_page({false, shell::WebErrorStatus::cannot_connect, 0}));
  for (const std::string other :
       {"verdanta://app/offline.html#https://other.example", "verdanta://app/offline.html",
        "verdanta://app/offline.html?x#https://server.example:8443"}) {
    EXPECT_FALSE(fence.allow_navigation(clicked(other))) << other;
  }
  EXPECT_FALSE(fence.allow_new_window(clicked(own)));
  EXPECT_TRUE(fence.allow_navigation({.address = own}));
  EXPECT_FALSE(fence.allow_navigation({.address = own}));
  EXPECT_EQ(shell.opened_externally(), std::vector<std::string>{});

  // The server's own pages need no gate.
  EXPECT_TRUE(fence.allow_navigation({.address = "https://server.example:8443/"}));
}

TEST(HandOverLimit, GrantsOnePerSecond) {
  using std::chrono::milliseconds;
  struct Step {
    int at_ms;
    bool granted;
  };
  // Refused attempts in between do not push the next grant further out.
  const std::vector<Step> steps = {
      {0, true},     {0, false},   {999, false},  {1000, true}, {1500, false},
      {1999, false}, {2000, true}, {2001, false}, {9000, true}, {9000, false},
  };
  ManualClock clock;
  const auto start = clock.now;
  HandOverLimit limit(clock.clock());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "row " << i << " at " << steps[i].at_ms << " ms");
    clock.now = start + milliseconds(steps[i].at_ms);
    EXPECT_EQ(limit.take(), steps[i].granted);
  }
}

TEST(ServerWindowFence, HandsOverAtMostOnceASecond) {
  using std::chrono::milliseconds;
  ManualClock clock;
  shell::FakeShell shell;
  ServerWindowFence fence(shell, std::string(kOrigin), HandOverLimit(clock.clock()));
  EXPECT_FALSE(fence.allow_navigation(clicked("mailto:a@other.example")));
  // A loop of clicks, new windows and addresses within the second reaches nothing more.
  for (int i = 0; i < 20; ++i) {
    clock.now += milliseconds(45);
    EXPECT_FALSE(fence.allow_navigation(clicked("tel:+49" + std::to_string(i))));
    EXPECT_FALSE(fence.allow_new_window(clicked("https://other.example/" + std::to_string(i))));
  }
  EXPECT_EQ(shell.opened_externally(), std::vector<std::string>{"mailto:a@other.example"});
  // What is never handed over does not use up the next second.
  clock.now += milliseconds(100);
  EXPECT_FALSE(fence.allow_navigation(clicked("file:///etc/passwd")));
  EXPECT_FALSE(fence.allow_navigation({.address = "https://other.example/x", .top_level = true}));
  EXPECT_FALSE(fence.allow_navigation(clicked("https://other.example/next")));
  EXPECT_EQ(shell.opened_externally(),
            (std::vector<std::string>{"mailto:a@other.example", "https://other.example/next"}));
}

TEST(ExternalOpening, ReportsAFailureOnlyOnStandardError) {
  shell::FakeShell shell;
  shell.fail_default_application("Kein Programm für https gefunden");
  testing::internal::CaptureStderr();
  ServerWindowFence fence(shell, std::string(kOrigin));
  EXPECT_FALSE(fence.allow_navigation(clicked("https://other.example/")));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Adresse konnte nicht geöffnet werden: Kein Programm für https gefunden\n");
}

TEST(ExternalOpening, DropsOtherSchemesWithoutAWord) {
  shell::FakeShell shell;
  shell.fail_default_application("should not be asked");
  testing::internal::CaptureStderr();
  open_externally(shell, *url::parse("file:///home/user/secret.txt"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace verdanta::window_rules
