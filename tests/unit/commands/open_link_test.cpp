/*
 * Feeds link texts to open_link and checks which window they lead to. start() builds a state with
 * one saved profile and scripts a matching server answer, open() passes the text on with a context
 * over these parts, and the outcome is read from the fake shell and the state's pending address.
 * Tests with several cases call start() again, which replaces the state but not the shell, so they
 * destroy the selection window between rounds.
 */
#include "commands/open_link.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "commands/browser_data_cleanup.hpp"
#include "fake_shell/fake_shell.hpp"
#include "scripted_server_check.hpp"

namespace verdanta::commands {
namespace {

using namespace std::chrono_literals;

// The label is "server-" followed by the id of office(), so looking it up finds the window of the
// saved profile.
constexpr auto kLabel = "server-0123456789abcdef01234567";
constexpr auto kOrigin = "https://server.example:8443";
constexpr auto kInstance = "00112233445566778899aabbccddeeff";
constexpr auto kSelectionPage = "verdanta://app/index.html";

profiles::Profile office() {
  return {"0123456789abcdef01234567", "Büro", "green", kOrigin, kInstance};
}

class OpenLink : public testing::Test {
 protected:
  void start(profiles::Policy policy = profiles::NoPolicy{}) {
    state_.emplace(folder_ / "profiles.json", folder_ / "data", std::move(policy),
                   profiles::Store{{office()}, {}}, AppState::StartValues{});
    cleanup_.emplace(*state_, 1ms);
    check_.answer(kOrigin, check::CheckResult{kOrigin, "Verdanta Büro", "2.4.1", kInstance});
  }
  void TearDown() override {
    if (cleanup_) {
      // Clean-up threads work below folder_, so they must have ended before it is removed.
      cleanup_->wait_until_idle();
    }
    std::filesystem::remove_all(folder_);
  }
  Result<void> open(std::string_view text) {
    // The caller label is empty because the link does not come from a window.
    Context context{*state_, shell_, check_, *cleanup_, ""};
    return open_link(context, text);
  }

  // The test's own name is part of the path, so two different tests do not share a profiles file.
  std::filesystem::path folder_ =
      std::filesystem::temp_directory_path() /
      ("verdanta-open-link-" +
       std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  shell::FakeShell shell_;
  window_rules::ScriptedServerCheck check_;
  std::optional<AppState> state_;
  std::optional<BrowserDataCleanup> cleanup_;
};

TEST_F(OpenLink, AnAddressOfASavedServerOpensItsWindowThereAfterTheCheck) {
  start();
  shell_.add_window("selector", kSelectionPage);
  // The link carries the program's scheme in front of the real address; the window must get only
  // the part after "verdanta:".
  ASSERT_TRUE(open("verdanta:https://server.example:8443/mail/4711"));
  const auto window = shell_.window(kLabel);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->settings.address, "https://server.example:8443/mail/4711");
  EXPECT_TRUE(window->offline_address);
  EXPECT_EQ(shell_.close_requests(), std::vector<std::string>{"selector"});
  EXPECT_EQ(state_->take_pending_address(), std::nullopt);
}

TEST_F(OpenLink, AnOpenWindowComesForwardAndLoadsTheAddressWithoutAskingTheServer) {
  start();
  shell_.add_window(kLabel, "https://server.example:8443/draft");
  // The scripted error would surface if the server were asked, so the success below shows that an
  // open window skips the check.
  check_.answer(kOrigin, Error{"nicht gefragt"});
  ASSERT_TRUE(open("https://server.example:8443/mail/1"));
  EXPECT_EQ(shell_.window(kLabel)->address, "https://server.example:8443/mail/1");
  EXPECT_EQ(shell_.shown(), std::vector<std::string>{kLabel});
}

// The host of a saved server on another port, or over its default port, is another server.
TEST_F(OpenLink, AnAddressOfNoSavedServerWaitsInTheSelectionWindowsAddField) {
  // The saved origin has port 8443. The first address means port 443 on the same host, the second
  // another host on 8443; neither matches the whole origin.
  for (const char* address : {"https://server.example/mail/1", "https://other.example:8443/"}) {
    start();
    ASSERT_TRUE(open(address));
    EXPECT_FALSE(shell_.window(kLabel)) << address;
    ASSERT_TRUE(shell_.window("selector")) << address;
    EXPECT_EQ(state_->take_pending_address(), address);
    shell_.destroy_window("selector");
  }
}

// An open selection window loads its page again, which reads the waiting address.
TEST_F(OpenLink, AnOpenSelectionWindowReadsItsStartValuesAgain) {
  start();
  shell_.add_window("selector", "verdanta://app/index.html#edit");
  ASSERT_TRUE(open("other.example"));
  // The fragment "#edit" is gone, so the page was loaded afresh and not merely shown.
  EXPECT_EQ(shell_.window("selector")->address, kSelectionPage);
  EXPECT_EQ(shell_.shown(), std::vector<std::string>{"selector"});
  // The typed text had no scheme or path; the waiting address has been completed with both.
  EXPECT_EQ(state_->take_pending_address(), "https://other.example/");
}

TEST_F(OpenLink, RefusalsShowTheSelectionWindowAndOpenNothing) {
  struct Case {
    profiles::Policy policy;
    std::string address;
    std::string sentence;
  };
  // Both addresses name the saved server's host and port. The first fails on its scheme, the
  // second because the policy prescribes a different server, although a profile for the address
  // exists.
  const std::vector<Case> cases = {
      {profiles::NoPolicy{}, "http://server.example:8443/",
       "Nur verschlüsselte Adressen (https://) sind erlaubt."},
      {profiles::PrescribedServer{"https://club.example", std::nullopt, std::nullopt},
       "https://server.example:8443/",
       "Dein Administrator erlaubt auf diesem PC nur den vorgegebenen Server."},
  };
  for (const auto& c : cases) {
    start(c.policy);
    const auto opened = open(c.address);
    ASSERT_FALSE(opened) << c.address;
    EXPECT_EQ(opened.error(), c.sentence);
    EXPECT_FALSE(shell_.window(kLabel));
    EXPECT_TRUE(shell_.window("selector"));
    EXPECT_EQ(state_->take_pending_address(), std::nullopt);
    shell_.destroy_window("selector");
  }
}

TEST_F(OpenLink, AFailedCheckOpensNothingAndSaysWhy) {
  start();
  // Origin, name and version equal the usual answer; only the instance id differs from the saved
  // one, and that alone must stop the opening.
  check_.answer(kOrigin, check::CheckResult{kOrigin, "Verdanta Büro", "2.4.1",
                                            "ffffffffffffffffffffffffffffffff"});
  const auto opened = open("https://server.example:8443/x");
  ASSERT_FALSE(opened);
  EXPECT_EQ(
      opened.error(),
      "Achtung: Unter dieser Adresse antwortet eine andere Verdanta-Installation als bisher.");
  EXPECT_FALSE(shell_.window(kLabel));
  EXPECT_TRUE(shell_.window("selector"));
}

}  // namespace
}  // namespace verdanta::commands
