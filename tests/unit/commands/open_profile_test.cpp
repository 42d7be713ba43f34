/*
 * Checks open_profile from the refusals that come before the server check, through the check
 * itself, to the creation of the window and the closing of the selection window. start() sets up
 * one saved profile and an open selection window, a test scripts what the server answers, and
 * open() runs the command as if that window had called it. The last two tests run remove_profile
 * on a second thread at chosen moments, which shows when the window and store locks are held: not
 * during the check, but throughout the creation of the window.
 */
#include "commands/open_profile.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "commands/browser_data_cleanup.hpp"
#include "commands/remove_profile.hpp"
#include "fake_shell/fake_shell.hpp"
#include "forwarding_shell.hpp"
#include "scripted_server_check.hpp"

namespace verdanta::window_rules {
namespace {

using nlohmann::ordered_json;
using namespace std::chrono_literals;

constexpr auto kId = "0123456789abcdef01234567";
constexpr auto kLabel = "server-0123456789abcdef01234567";
constexpr auto kOrigin = "https://server.example:8443";
constexpr auto kInstance = "00112233445566778899aabbccddeeff";

profiles::Profile office() {
  return {kId, "Büro", "green", kOrigin, kInstance};
}

// Passing kInstance gives the answer of the saved installation; any other id makes the same
// address look like a changed one.
check::CheckResult answering(std::string instance_id) {
  return {kOrigin, "Verdanta Büro", "2.4.1", std::move(instance_id)};
}

class OpenProfile : public testing::Test {
 protected:
  void start(profiles::Policy policy = profiles::NoPolicy{}) {
    state_.emplace(folder_ / "profiles.json", folder_ / "data", std::move(policy),
                   profiles::Store{{office()}, {}}, AppState::StartValues{});
    cleanup_.emplace(*state_, 1ms);
    shell_.add_window("selector", "verdanta://app/index.html");
  }
  void TearDown() override {
    if (cleanup_) {
      cleanup_->wait_until_idle();
    }
    std::filesystem::remove_all(folder_);
  }

  // The shell is a parameter so that a test can put PausingShell in front of the fake one while
  // state, check and clean-up stay shared.
  commands::Context context(shell::Shell& shell) {
    return {*state_, shell, check_, *cleanup_, "selector"};
  }
  commands::Reply open(std::string_view id = kId) {
    auto ctx = context(shell_);
    return commands::open_profile(ctx, id);
  }

  // The tests compare dumped text, so key order counts: ordered_json keeps "changed" before
  // "message". "changed" is null unless another installation answered.
  static ordered_json refusal(std::string message) {
    return ordered_json{{"changed", nullptr}, {"message", std::move(message)}};
  }
  // Compares the whole list, so a second close request or one for another window makes this false
  // too.
  bool selector_closed() { return shell_.close_requests() == std::vector<std::string>{"selector"}; }

  std::filesystem::path folder_ =
      std::filesystem::temp_directory_path() /
      ("verdanta-open-profile-" +
       std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  shell::FakeShell shell_;
  ScriptedServerCheck check_;
  // state_ is declared before cleanup_, which is built on it, so that destruction in reverse order
  // ends the clean-up first.
  std::optional<AppState> state_;
  std::optional<commands::BrowserDataCleanup> cleanup_;
};

TEST_F(OpenProfile, CreatesTheStyledWindowWithItsOfflinePageAndClosesTheSelection) {
  start();
  check_.answer(kOrigin, answering(kInstance));
  const auto reply = open();
  ASSERT_TRUE(reply.ok) << reply.value.dump();
  EXPECT_EQ(reply.value, nullptr);

  const auto window = shell_.window(kLabel);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->address, "https://server.example:8443/");
  EXPECT_EQ(window->settings.data_folder, folder_ / "data" / "profiles" / kId);
  EXPECT_EQ(window->title, "Büro – server.example:8443 · Verdanta");
  // The colour belonging to the profile's "green".
  EXPECT_EQ(window->title_bar_color, (shell::Rgb{22, 101, 52}));
  EXPECT_EQ(window->offline_address, "verdanta://app/offline.html#https://server.example:8443");
  ASSERT_TRUE(window->wants_offline_page);
  // The window's fence lets the offline page in only after its redirect has asked for it.
  const shell::Navigation to_offline_page{.address = *window->offline_address, .top_level = true};
  // The order of these four calls matters: the same navigation is refused first and allowed only
  // after wants_offline_page has returned true for status 503.
  EXPECT_FALSE(window->settings.hooks.allow_navigation(to_offline_page));
  EXPECT_TRUE(window->wants_offline_page({true, shell::WebErrorStatus::unknown, 503}));
  EXPECT_TRUE(window->settings.hooks.allow_navigation(to_offline_page));
  // An ordinary answer with status 200 must not bring up the offline page.
  EXPECT_FALSE(window->wants_offline_page({true, shell::WebErrorStatus::unknown, 200}));
  EXPECT_EQ(check_.asked(), std::vector<std::string>{kOrigin});
  EXPECT_TRUE(selector_closed());
}

TEST_F(OpenProfile, SwitchedOffServerFailsWithTheChecksMessageAndOpensNothing) {
  start();
  // No answer was scripted for the origin, and the check then reports the server as unreachable.
  const auto reply = open();
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.value.dump(), refusal("Der Server ist nicht erreichbar.").dump());
  EXPECT_FALSE(shell_.has_window(kLabel));
  EXPECT_TRUE(shell_.close_requests().empty());
}

TEST_F(OpenProfile, OpenWindowIsOnlyBroughtForwardWithoutAskingTheServer) {
  start();
  shell_.add_window(kLabel, "https://server.example:8443/deep/page");
  const auto reply = open();
  ASSERT_TRUE(reply.ok) << reply.value.dump();
  // The check has no scripted answer here either, so a command that asked the server would fail
  // instead of succeeding.
  EXPECT_TRUE(check_.asked().empty());
  EXPECT_EQ(shell_.shown(), std::vector<std::string>{kLabel});
  // Neither reloaded nor restyled.
  EXPECT_EQ(shell_.window(kLabel)->address, "https://server.example:8443/deep/page");
  EXPECT_EQ(shell_.window(kLabel)->title, "");
  EXPECT_TRUE(selector_closed());
}

TEST_F(OpenProfile, ChangedInstallationIsDescribedByWhatAnswersNow) {
  start();
  check_.answer(kOrigin, answering("ffeeddccbbaa99887766554433221100"));
  const auto reply = open();
  EXPECT_FALSE(reply.ok);
  // The page gets the installation that answers now, with its new instance id, so that it can
  // offer it to the user. The raw string pieces join into one line without spaces, as dump()
  // writes it.
  EXPECT_EQ(reply.value.dump(),
            R"({"changed":{"instanceId":"ffeeddccbbaa99887766554433221100",)"
            R"("name":"Verdanta Büro","origin":"https://server.example:8443","version":"2.4.1"},)"
            R"("message":"Achtung: Unter dieser Adresse antwortet eine andere )"
            R"(Verdanta-Installation als bisher."})");
  EXPECT_FALSE(shell_.has_window(kLabel));
  // The saved profile keeps its old instance id; merely trying to open it does not accept the new
  // installation.
  EXPECT_EQ(state_->lock_store()->profiles, std::vector{office()});
  EXPECT_TRUE(shell_.close_requests().empty());
}

TEST_F(OpenProfile, RefusesBeforeAskingAnyServer) {
  struct Case {
    std::string name;
    profiles::Policy policy;
    std::string id;
    std::string caller_address;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"unknown id", profiles::NoPolicy{}, "ffffffffffffffffffffffff", "verdanta://app/index.html",
       "Dieses Profil gibt es nicht mehr."},
      {"other prescribed server",
       profiles::PrescribedServer{"https://server.example", std::nullopt, std::nullopt}, kId,
       "verdanta://app/index.html",
       "Dein Administrator erlaubt auf diesem PC nur den vorgegebenen Server."},
      {"faulty policy", profiles::FaultyPolicy{"Die Richtlinie ist fehlerhaft."}, kId,
       "verdanta://app/index.html", "Die Richtlinie ist fehlerhaft."},
      {"foreign page in the selection window", profiles::NoPolicy{}, kId, "https://app/index.html",
       "Nicht erlaubt."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The clean-up was built on the old state, so it has to go before that state does; start()
    // then builds both again.
    cleanup_.reset();
    state_.reset();
    start(c.policy);
    // The caller's label stays "selector" in every case. Only the page shown in that window
    // changes, and the last case shows that the label alone does not earn permission.
    shell_.navigate("selector", c.caller_address);
    // The server would answer correctly, so a refusal can only come from the rule under test.
    check_.answer(kOrigin, answering(kInstance));
    // check_ outlives the rounds, so the count is compared with its value before the call and not
    // with zero.
    const auto before = check_.asked().size();
    const auto reply = open(c.id);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.value.dump(), refusal(c.message).dump());
    EXPECT_EQ(check_.asked().size(), before);
    EXPECT_FALSE(shell_.has_window(kLabel));
  }
  EXPECT_TRUE(shell_.close_requests().empty());
}

TEST_F(OpenProfile, PrescribedServersOwnProfileOpens) {
  start(profiles::PrescribedServer{kOrigin, std::nullopt, std::nullopt});
  check_.answer(kOrigin, answering(kInstance));
  EXPECT_TRUE(open().ok);
  EXPECT_TRUE(shell_.has_window(kLabel));
}

// The administrator's sign-in sites reach the prescribed server's window: it follows a redirect
// there, where a window without them asks.
TEST_F(OpenProfile, PrescribedSignInSitesAreFollowedWithoutAsking) {
  profiles::PrescribedServer prescribed{kOrigin, std::nullopt, std::nullopt};
  prescribed.sign_in_sites = {"https://login.example"};
  struct Case {
    std::string note;
    profiles::Policy policy;
    shell::SignInAnswer answer;
  };
  const std::vector<Case> cases = {
      {"prescribed", prescribed, shell::SignInAnswer::follow},
      {"no policy", profiles::NoPolicy{}, shell::SignInAnswer::ask},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    // shell_ survives the rounds. A window left from the first case would only be brought forward,
    // still carrying the hooks made under the first policy.
    shell_.destroy_window(kLabel);
    start(c.policy);
    check_.answer(kOrigin, answering(kInstance));
    ASSERT_TRUE(open().ok);
    const auto window = shell_.window(kLabel);
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->settings.hooks.sign_in.judge);
    // Describes a top-level redirect from the server's own start page to the sign-in site. Only
    // the policy differs between the cases, so it alone decides between follow and ask.
    EXPECT_EQ(
        window->settings.hooks.sign_in.judge({.address = "https://login.example/authorize",
                                              .top_level = true,
                                              .redirected_from = {std::string(kOrigin) + "/"}},
                                             false),
        c.answer);
  }
}

TEST_F(OpenProfile, FailedCreationKeepsTheSelectionWindow) {
  start();
  check_.answer(kOrigin, answering(kInstance));
  // Only the next creation fails, which lets the second open() at the end succeed.
  shell_.fail_next_create("Keine Anzeige");
  const auto reply = open();
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.value.dump(),
            refusal("Das Fenster konnte nicht geöffnet werden: Keine Anzeige").dump());
  EXPECT_TRUE(shell_.close_requests().empty());
  // The window lock was released: a second attempt goes through.
  EXPECT_TRUE(open().ok);
}

// remove_profile takes the window lock, then the store lock. One that runs while the server is
// being checked must not wait for the network, and the profile it removed must not be opened.
TEST_F(OpenProfile, ProfileRemovedDuringTheCheckIsNotOpened) {
  start();
  check_.answer(kOrigin, answering(kInstance));
  // Declared outside the callback because the destructor of a future from std::async waits for its
  // thread; here the result is also needed after open() returns.
  std::future<commands::Reply> removal;
  check_.during_check([&] {
    removal = std::async(std::launch::async, [&] {
      auto ctx = context(shell_);
      return commands::remove_profile(ctx, kId);
    });
    // If open_profile held either lock during the check, the removal could not finish and this
    // wait would run into its five seconds.
    EXPECT_EQ(removal.wait_for(5s), std::future_status::ready)
        << "the check must not run under the window or store lock";
  });
  const auto reply = open();
  ASSERT_TRUE(removal.get().ok);
  // The check itself succeeded, so this sentence shows that the profile is looked up again
  // afterwards.
  EXPECT_EQ(reply.value.dump(), refusal("Dieses Profil gibt es nicht mehr.").dump());
  EXPECT_FALSE(shell_.has_window(kLabel));
  EXPECT_TRUE(shell_.close_requests().empty());
}

// A shell that lets the test act while a window is being created, as if the UI thread were busy.
class PausingShell final : public shell::ForwardingShell {
 public:
  PausingShell(shell::FakeShell& inner, std::function<void()> on_create)
      : ForwardingShell(inner), on_create_(std::move(on_create)) {}

 protected:
  Result<void> create_window_impl(const shell::WindowSettings& settings) override {
    // Runs before the call is forwarded, so the window does not exist yet while the callback acts.
    on_create_();
    return ForwardingShell::create_window_impl(settings);
  }

 private:
  std::function<void()> on_create_;
};

TEST_F(OpenProfile, RemovalDuringCreationWaitsForTheWindowAndThenClosesIt) {
  start();
  check_.answer(kOrigin, answering(kInstance));
  // Must outlive the callback: a future local to it would wait in its destructor for the removal,
  // which waits for the window lock that open_profile holds, and neither would ever finish.
  std::future<commands::Reply> removal;
  PausingShell shell(shell_, [&] {
    removal = std::async(std::launch::async, [&] {
      // The removal uses the fake shell directly. PausingShell forwards to the same one, so both
      // commands see the same windows.
      auto ctx = context(shell_);
      return commands::remove_profile(ctx, kId);
    });
    // Here the timeout is the expected result, so each run spends the full 100 ms. The removal
    // goes on waiting and finishes once open_profile has let go of the lock.
    EXPECT_EQ(removal.wait_for(100ms), std::future_status::timeout)
        << "removal must wait for the window lock";
  });
  auto ctx = context(shell);
  const auto reply = commands::open_profile(ctx, kId);
  EXPECT_TRUE(reply.ok) << reply.value.dump();
  ASSERT_TRUE(removal.get().ok);
  // The label appears here only if the window was really created first and then destroyed by the
  // removal.
  EXPECT_EQ(shell_.destroyed(), std::vector<std::string>{kLabel});
  EXPECT_FALSE(shell_.has_window(kLabel));
}

}  // namespace
}  // namespace verdanta::window_rules
