/*
 * Tests the rules that keep a server window on its own origin. is_same_server compares a parsed
 * address with the profile's origin; the navigation and new-window rules allow or refuse an
 * address and may hand a refused one to the default application through the shell. A FakeShell
 * stands in for the desktop, recording what was opened or failing on demand.
 */
#include "windows/server_window_fence.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/url.hpp"
#include "shell/fake/fake_shell.hpp"
#include "windows/external_opening.hpp"
#include "windows/same_server_rule.hpp"

namespace verdanta::windows {
namespace {

constexpr std::string_view kOrigin = "https://server.example:8443";

TEST(SameServerRule, PassesOnlyTheProfilesOwnOriginAndLocalDocuments) {
  struct Case {
    std::string address;
    bool same;
  };
  // Scheme, host and port must all match; user info, path, query and fragment play no part. The
  // about and blob addresses pass without an origin comparison, which is why a blob of
  // other.example is expected to be the same server.
  const std::vector<Case> cases = {
      {"https://server.example:8443/", true},
      {"https://server.example:8443/files/a?b=c#d", true},
      {"HTTPS://SERVER.EXAMPLE:8443/x", true},  // the parser normalises case
      {"https://user:pw@server.example:8443/", true},
      {"about:blank", true},
      {"about:srcdoc", true},
      {"blob:https://other.example/0f1e2d", true},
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
  for (const auto& c : cases) {
    const auto parsed = url::parse(c.address);
    ASSERT_TRUE(parsed) << c.address;
    EXPECT_EQ(is_same_server(*parsed, kOrigin), c.same) << c.address;
  }
}

TEST(SameServerRule, DefaultPortIsLeftOutOfTheComparedOrigin) {
  // The parser drops 443 from an https address, so :443 equals an origin written without a port,
  // and the origin has to be given in that short form. Port 8443 is kept and therefore differs.
  EXPECT_TRUE(
      is_same_server(*url::parse("https://server.example:443/a"), "https://server.example"));
  EXPECT_FALSE(
      is_same_server(*url::parse("https://server.example:8443/"), "https://server.example"));
}

// What each rule does with one address: allow it, and what it hands to the default application.
struct FenceCase {
  std::string address;
  bool navigation_allowed;
  bool new_window_allowed;
  // Holds the addresses as the parser writes them, not as given: a space becomes %20 and a bare
  // host gains a slash.
  std::vector<std::string> opened;  // by either rule, the same for both
};

TEST(ServerWindowFence, KeepsTheWindowOnItsServerAndHandsOnlySafeSchemesOutside) {
  // A refusal has two forms: http, https, mailto and tel addresses go outside, while other schemes
  // and unparsable text are dropped, leaving the list empty.
  const std::vector<FenceCase> cases = {
      {"https://server.example:8443/page", true, true, {}},
      {"about:blank", true, true, {}},
      {"blob:https://server.example:8443/1234", true, true, {}},
      // The offline page is the one page of ours a server window may show, but never as a new
      // window.
      {"verdanta://app/offline.html#https://server.example:8443", true, false, {}},
      {"verdanta://app/offline.html?x#y", true, false, {}},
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
  for (const auto& c : cases) {
    // Each rule gets a fresh shell, since a shared one would mix the addresses opened by both.
    shell::FakeShell navigation_shell;
    EXPECT_EQ(allow_server_navigation(navigation_shell, kOrigin, c.address), c.navigation_allowed)
        << c.address;
    // An allowed address must not be opened outside as well, or the user would see it twice.
    const auto expected_navigation = c.navigation_allowed ? std::vector<std::string>{} : c.opened;
    EXPECT_EQ(navigation_shell.opened_externally(), expected_navigation) << c.address;

    shell::FakeShell new_window_shell;
    EXPECT_EQ(allow_server_new_window(new_window_shell, kOrigin, c.address), c.new_window_allowed)
        << c.address;
    // Judged by this rule's own answer, because the two can differ: the offline page may be
    // navigated to but not opened as a new window, and goes outside in neither case.
    const auto expected_new_window = c.new_window_allowed ? std::vector<std::string>{} : c.opened;
    EXPECT_EQ(new_window_shell.opened_externally(), expected_new_window) << c.address;
  }
}

TEST(ExternalOpening, ReportsAFailureOnlyOnStandardError) {
  shell::FakeShell shell;
  // Set before the call so that handing over the address fails. The navigation stays refused all
  // the same, and the shell's message appears after the fixed German prefix.
  shell.fail_default_application("Kein Programm für https gefunden");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(allow_server_navigation(shell, kOrigin, "https://other.example/"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Adresse konnte nicht geöffnet werden: Kein Programm für https gefunden\n");
}

TEST(ExternalOpening, DropsOtherSchemesWithoutAWord) {
  shell::FakeShell shell;
  // Makes an attempt visible: were the shell asked, its failure would be reported on standard
  // error as in the test above. Silence thus shows that the file address was dropped before
  // reaching it.
  shell.fail_default_application("should not be asked");
  testing::internal::CaptureStderr();
  open_externally(shell, *url::parse("file:///home/user/secret.txt"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace verdanta::windows
