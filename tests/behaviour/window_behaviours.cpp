// The behaviours of a server window, written once against ShellUnderTest and run on every shell.
// A row names, for each shell that cannot show it, why.
#include "window_behaviours.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "base/asset_origin.hpp"
#include "window_rules/offline_page.hpp"
#include "window_rules/server_window.hpp"
#include "window_rules/server_window_title.hpp"
#include "window_rules/site_decisions_file.hpp"
#include "window_rules/title_bar_color.hpp"

namespace verdanta::behaviour {

// Checks what a server window does when pages, servers and users act on it, with one function per
// behaviour and a table that names them. run_window_behaviours registers a test for each row the
// chosen shell can show, and each test builds a fresh shell. Nearly every behaviour opens the
// office profile's window through open_window, which works on the command runtime by way of
// as_command, then plays an action and compares addresses, windows and recorded hand-outs. Where
// something must not happen, settle() comes before the check.
void ShellUnderTest::as_command(const std::function<void()>& work) {
  // Atomic because the command sets it while the waiting thread reads it.
  std::atomic<bool> done = false;
  shell().spawn([&] {
    work();
    done = true;
  });
  // Waiting has to go through until(), which keeps the UI thread running: work that calls the
  // shell needs that thread to carry out its operations. The assertion leaves only this function,
  // so callers must check their own results.
  ASSERT_TRUE(until([&] { return done.load(); })) << "the command did not finish";
}

namespace {

using Addresses = std::vector<std::string>;

// Id and origin are the same on each call within a test, so a window opened again gets the same
// label and the same stored data.
profiles::Profile office(ShellUnderTest& shell) {
  return {"0123456789abcdef01234567", "Büro", "green", shell.origin(), "instance-1"};
}

std::string label_of(const profiles::Profile& profile) {
  return window_rules::server_window_label(profile.id);
}

// Must name the folder in which the window rules look for the profile's stored decisions, or
// permissions_follow_stored_decisions would write them where nobody reads them.
std::filesystem::path browser_data_of(ShellUnderTest& shell, const profiles::Profile& profile) {
  return shell.data_folder() / "profiles" / profile.id;
}

// Opens the profile's window as the open_profile command does, on the command runtime, and waits
// until its first load has ended.
void open_window(ShellUnderTest& shell, const profiles::Profile& profile) {
  // Starts as a failure, so that a command that never ran is not taken for an opened window.
  Result<void> opened = fail("not run");
  shell.as_command([&] {
    auto settings =
        window_rules::server_window_settings(shell.shell(), profile, shell.data_folder());
    if (!settings) {
      opened = fail(settings.error());
      return;
    }
    opened = shell.shell().create_window(*settings);
    if (opened) {
      // Only after create_window has succeeded, since there is no window to style before that.
      window_rules::style_server_window(shell.shell(), profile);
    }
  });
  // This ends open_window alone; callers wrap it in ASSERT_NO_FATAL_FAILURE so that they stop too.
  ASSERT_TRUE(opened) << opened.error();
  shell.wait_for_first_load(label_of(profile));
}

// Waits for the address instead of reading it once, as a navigation may still be under way. A
// label without an address equals no string, so it ends as false when patience runs out.
bool shows(ShellUnderTest& shell, const std::string& label, const std::string& address) {
  return shell.until([&] { return shell.shell().current_address(label) == address; });
}

void opens_with_its_title_and_first_address(ShellUnderTest& shell) {
  const auto profile = office(shell);
  ASSERT_NO_FATAL_FAILURE(open_window(shell, profile));
  const std::string label = label_of(profile);
  EXPECT_EQ(shell.window_title(label),
            window_rules::server_window_title(profile.name, profile.origin));
  // Can be read at once, because open_window returns only after the first load has ended.
  EXPECT_EQ(shell.shell().current_address(label), profile.origin + "/");
}

void title_bar_wears_the_profiles_colour(ShellUnderTest& shell) {
  const auto profile = office(shell);
  ASSERT_NO_FATAL_FAILURE(open_window(shell, profile));
  const auto color = window_rules::title_bar_color(profile.color);
  // Without this, a colour name that the rules don't know could compare nothing with nothing and
  // pass.
  ASSERT_TRUE(color.has_value());
  EXPECT_EQ(shell.title_bar_color(label_of(profile)), color);
}

void same_origin_navigation_stays(ShellUnderTest& shell) {
  const auto profile = office(shell);
  ASSERT_NO_FATAL_FAILURE(open_window(shell, profile));
  const std::string label = label_of(profile);
  shell.page_navigates(label, profile.origin + "/links", true);
  EXPECT_TRUE(shows(shell, label, profile.origin + "/links"))
      << shell.shell().current_address(label).value_or("");
  // A wrong hand-out might come after the address has changed; without this pause the empty list
  // would prove little.
  shell.settle();
  EXPECT_EQ(shell.handed_out(), Addresses{});
}

void foreign_navigation_with_a_gesture_is_handed_out_once(ShellUnderTest& shell) {
  const auto profile = office(shell);
  ASSERT_NO_FATAL_FAILURE(open_window(shell, profile));
  const std::string label = label_of(profile);
  const std::string foreign = shell.foreign_origin() + "/";
  shell.page_navigates(label, foreign, true);
  // First waits for the hand-out that must come, then gives a second one time to appear: the list
  // has to hold exactly one address.
  EXPECT_TRUE(shell.until([&] { return !shell.handed_out().empty(); }));
  shell.settle();
  EXPECT_EQ(shell.handed_out(), Addresses{foreign});
  EXPECT_EQ(shell.shell().current_address(label), profile.origin + "/");
}

void foreign_navigation_without_a_gesture_is_refused_silently(ShellUnderTest& shell) {
  const auto profile = office(shell);
  ASSERT_NO_FATAL_FAILURE(open_window(shell, profile));
  const std::string label = label_of(profile);
  shell.page_navigates(label, shell.foreign_origin() + "/", false);
  // There is no event to wait for when nothing should happen, so time is all that can be given.
  shell.settle();
  EXPECT_EQ(shell.handed_out(), Addresses{});
  // A missing address becomes an empty text, which fails the check instead of passing it.
  EXPECT_TRUE(shell.shell().current_address(label).value_or("").starts_with(profile.origin + "/"))
      << shell.shell().current_address(label).value_or("");
}

void foreign_popup_is_refused_and_handed_out(ShellUnderTest& shell) {
  const auto profile = office(shell);
  ASSERT_NO_FATAL_FAILURE(open_window(shell, profile));
  const std::string foreign = shell.foreign_origin() + "/";
  // The refusal and the hand-out are separate results: the window must not appear, and the address
  // must still reach the default application once.
  EXPECT_FALSE(shell.page_opens_popup(label_of(profile), foreign));
  EXPECT_TRUE(shell.until([&] { return !shell.handed_out().empty(); }));
  shell.settle();
  EXPECT_EQ(shell.handed_out(), Addresses{foreign});
  EXPECT_EQ(shell.popup_address(), std::nullopt);
}

void popup_is_fenced_and_ends_with_its_window(ShellUnderTest& shell) {
  const auto profile = office(shell);
  ASSERT_NO_FATAL_FAILURE(open_window(shell, profile));
  const std::string label = label_of(profile);
  const std::string page = profile.origin + "/popup";
  ASSERT_TRUE(shell.page_opens_popup(label, page));
  const std::string foreign = shell.foreign_origin() + "/";
  // The popup is held to the same rule as its window: the foreign address is handed out and the
  // popup stays on its own page.
  shell.popup_navigates(foreign);
  EXPECT_TRUE(shell.until([&] { return !shell.handed_out().empty(); }));
  shell.settle();
  EXPECT_EQ(shell.handed_out(), Addresses{foreign});
  EXPECT_EQ(shell.popup_address(), page);

  // Only the opener is destroyed; the popup has to follow without being closed itself, which may
  // take a few turns of the UI thread.
  shell.shell().destroy_window(label);
  EXPECT_TRUE(shell.until([&] { return !shell.popup_address().has_value(); }));
}

// A template argument and not a parameter, because the table holds plain function pointers that
// take only the shell; each failure thus becomes a function of its own.
template <FirstLoadFailure failure>
void failed_first_load_shows_the_offline_page(ShellUnderTest& shell) {
  const auto profile = office(shell);
  // Has to come before open_window, since it applies to the next window's first load.
  shell.fail_first_load(failure);
  ASSERT_NO_FATAL_FAILURE(open_window(shell, profile));
  const std::string label = label_of(profile);
  EXPECT_TRUE(shows(shell, label, window_rules::offline_address(profile.origin)))
      << shell.shell().current_address(label).value_or("");
  // Going to the offline page is the shell's own redirect and must not be mistaken for a foreign
  // address to hand out.
  EXPECT_EQ(shell.handed_out(), Addresses{});
}

void failure_before_anything_else_shows_the_offline_page(ShellUnderTest& shell) {
  const auto profile = office(shell);
  shell.fail_first_load_at_once();
  ASSERT_NO_FATAL_FAILURE(open_window(shell, profile));
  const std::string label = label_of(profile);
  EXPECT_TRUE(shows(shell, label, window_rules::offline_address(profile.origin)))
      << shell.shell().current_address(label).value_or("");
}

void download_is_asked_and_cancel_writes_nothing(ShellUnderTest& shell) {
  const auto profile = office(shell);
  ASSERT_NO_FATAL_FAILURE(open_window(shell, profile));
  // True says only that the user was asked; that the cancel was obeyed is checked separately
  // below, after a late file has had time to show.
  EXPECT_TRUE(shell.download_is_cancelled(label_of(profile)));
  shell.settle();
  EXPECT_FALSE(shell.download_left_a_file());
}

void permissions_follow_stored_decisions(ShellUnderTest& shell) {
  const auto profile = office(shell);
  // One permission allowed and one blocked, so that a shell giving the same answer to every
  // request fails.
  window_rules::SiteDecisions decisions;
  decisions.set(window_rules::Permission::notifications, window_rules::Decision::allow);
  decisions.set(window_rules::Permission::geolocation, window_rules::Decision::block);
  // The decisions are written before the window opens, and no window has made the profile's folder
  // yet.
  std::filesystem::create_directories(browser_data_of(shell, profile));
  ASSERT_TRUE(window_rules::save_site_decisions(
      window_rules::site_decisions_file(browser_data_of(shell, profile)), decisions));
  ASSERT_NO_FATAL_FAILURE(open_window(shell, profile));
  // The last value is false: a stored decision must answer without a question to the user.
  EXPECT_EQ(shell.page_asks_permissions(label_of(profile)),
            (PermissionAnswers{"granted", "denied", false}));
}

void bridge_answers_the_asset_page_only(ShellUnderTest& shell) {
  // Neither the profile's server nor a foreign one may reach the commands; the trace names the
  // page when a check fails.
  for (const std::string& page : {shell.origin() + "/", shell.foreign_origin() + "/"}) {
    SCOPED_TRACE(page);
    const BridgeOutcome outcome = shell.bridge_call_from(page);
    EXPECT_FALSE(outcome.reached_the_commands);
    // The answer is compared as JSON, so the quotes belong to the text.
    EXPECT_EQ(outcome.answer, "\"Nicht erlaubt.\"");
  }
  // The counter-check: without it, a bridge that refuses every page would pass.
  EXPECT_TRUE(
      shell.bridge_call_from(std::string(kAssetOrigin) + "/index.html").reached_the_commands);
}

void window_state_comes_back(ShellUnderTest& shell) {
  const auto profile = office(shell);
  ASSERT_NO_FATAL_FAILURE(open_window(shell, profile));
  const std::string label = label_of(profile);
  const Geometry first = shell.window_geometry(label);
  // Sized relative to the first geometry so that it surely differs: a window of 800x600 is asked
  // to become 840x630.
  shell.place_window(label, {123, 87, first.width + 40, first.height + 30});
  // Read back instead of using the requested numbers, because the shell may not grant them
  // exactly; what it shows is what has to return.
  const Geometry placed = shell.window_geometry(label);
  // If the window had not changed, reopening it at its default place would pass for a restored
  // one.
  EXPECT_NE(placed, first);
  shell.shell().destroy_window(label);
  // The same label is used again below, so the old window must be gone first.
  ASSERT_FALSE(shell.shell().has_window(label));
  ASSERT_NO_FATAL_FAILURE(open_window(shell, profile));
  // Waits, as the geometry may be applied only after the window exists.
  EXPECT_TRUE(shell.until([&] { return shell.window_geometry(label) == placed; }))
      << shell.window_geometry(label) << " instead of " << placed;
}

// The user's close, and the removal of the profile, which destroys the window; either way the
// label is free for the next window.
void close_and_remove(ShellUnderTest& shell) {
  const auto profile = office(shell);
  const std::string label = label_of(profile);
  ASSERT_NO_FATAL_FAILURE(open_window(shell, profile));
  // A close is a request and may finish later, so its result is waited for; destroy_window below
  // must have removed the window by the time it returns.
  shell.shell().request_close(label);
  EXPECT_TRUE(shell.until([&] { return !shell.shell().has_window(label); }));
  ASSERT_NO_FATAL_FAILURE(open_window(shell, profile));
  shell.shell().destroy_window(label);
  EXPECT_FALSE(shell.shell().has_window(label));
  // No address may remain under the label, or the next window could seem to have loaded before it
  // did.
  EXPECT_EQ(shell.shell().current_address(label), std::nullopt);
  ASSERT_NO_FATAL_FAILURE(open_window(shell, profile));
  EXPECT_EQ(shell.shell().current_address(label), profile.origin + "/");
}

// One row of the table. The name becomes the test's name, and a row that leaves out the reasons
// has null for each shell and runs on all of them.
struct Behaviour {
  const char* name;
  void (*run)(ShellUnderTest&);
  // Indexed by ShellKind: why that shell cannot show the behaviour; null where it can.
  std::array<const char*, 3> cannot_show{};
};

constexpr auto kNoPopupWindows =
    "the fake shell makes no popup windows; it has only the new-window hook's answer";
constexpr auto kNoEngine =
    "the fake shell has no web engine: downloads, permission requests and the bridge are the "
    "backends' own";

// The table is static because registered tests keep references to its rows until they run. Reasons
// stand in ShellKind order: a text in the third place, as for the title bar's colour, skips the
// behaviour on win32 only.
const std::vector<Behaviour>& behaviours() {
  static const std::vector<Behaviour> table = {
      {"OpensWithItsTitleAndFirstAddress", opens_with_its_title_and_first_address},
      {"TitleBarWearsTheProfilesColour",
       title_bar_wears_the_profiles_colour,
       {nullptr, nullptr,
        "DWM takes a caption colour but gives none back to read, and Wine draws no DWM caption"}},
      {"SameOriginNavigationStays", same_origin_navigation_stays},
      {"ForeignNavigationWithAGestureIsHandedOutOnce",
       foreign_navigation_with_a_gesture_is_handed_out_once},
      {"ForeignNavigationWithoutAGestureIsRefusedSilently",
       foreign_navigation_without_a_gesture_is_refused_silently},
      {"ForeignPopupIsRefusedAndHandedOut", foreign_popup_is_refused_and_handed_out},
      {"PopupIsFencedAndEndsWithItsWindow",
       popup_is_fenced_and_ends_with_its_window,
       {kNoPopupWindows, nullptr, nullptr}},
      {"RefusedFirstLoadShowsTheOfflinePage",
       failed_first_load_shows_the_offline_page<FirstLoadFailure::refused>},
      {"TimedOutFirstLoadShowsTheOfflinePage",
       failed_first_load_shows_the_offline_page<FirstLoadFailure::timed_out>,
       {nullptr,
        "WebKit has no time-out of its own for a server that accepts and never answers, and "
        "loopback cannot make the network's",
        nullptr}},
      {"BadGatewayFirstLoadShowsTheOfflinePage",
       failed_first_load_shows_the_offline_page<FirstLoadFailure::bad_gateway>},
      {"FailureBeforeAnythingElseShowsTheOfflinePage",
       failure_before_anything_else_shows_the_offline_page,
       {nullptr,
        "WebKit reports a failed load only from the main loop, after the window exists: the "
        "refused first load is the earliest failure it has",
        nullptr}},
      {"DownloadIsAskedAndCancelWritesNothing",
       download_is_asked_and_cancel_writes_nothing,
       {kNoEngine, nullptr, nullptr}},
      {"PermissionsFollowStoredDecisions",
       permissions_follow_stored_decisions,
       {kNoEngine, nullptr, nullptr}},
      {"BridgeAnswersTheAssetPageOnly",
       bridge_answers_the_asset_page_only,
       {kNoEngine, nullptr, nullptr}},
      {"WindowStateComesBack",
       window_state_comes_back,
       {"the fake shell's windows have no size or place", nullptr, nullptr}},
      {"CloseAndRemove", close_and_remove},
  };
  return table;
}

// Both lists are indexed by ShellKind and must keep its order: fake 0, gtk 1, win32 2. A new kind
// needs an entry here and a place in cannot_show.
constexpr std::array<const char*, 3> kShellNames = {"fake", "gtk", "win32"};
constexpr std::array<const char*, 3> kSuites = {"FakeShellBehaviour", "GtkShellBehaviour",
                                                "Win32ShellBehaviour"};

class WindowBehaviour : public ::testing::Test {
 public:
  WindowBehaviour(const Behaviour& behaviour, const MakeShellUnderTest& make)
      : behaviour_(behaviour), make_(make) {}

  void TestBody() override {
    // Made here and not in the constructor, so the shell lives only while the behaviour runs and
    // no state passes from one test to the next.
    auto shell = make_();
    ASSERT_NE(shell, nullptr);
    behaviour_.run(*shell);
  }

 private:
  // References only: the row lies in the static table and the factory in a static of
  // run_window_behaviours, so both outlive the test.
  const Behaviour& behaviour_;
  const MakeShellUnderTest& make_;
};

}  // namespace

int run_window_behaviours(ShellKind kind, MakeShellUnderTest make, int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Static, so that the lambda below can use it without capturing it and the tests' references to
  // it stay valid.
  static MakeShellUnderTest made;
  made = std::move(make);
  const auto index = static_cast<std::size_t>(kind);
  for (const Behaviour& behaviour : behaviours()) {
    // A behaviour the shell cannot show is printed with its reason and never registered, so it
    // appears in the results neither as passed nor as skipped.
    if (const char* reason = behaviour.cannot_show[index]) {
      std::printf("%s shell cannot show %s: %s\n", kShellNames[index], behaviour.name, reason);
      continue;
    }
    ::testing::RegisterTest(
        kSuites[index], behaviour.name, nullptr, nullptr, __FILE__, __LINE__,
        [&behaviour]() -> ::testing::Test* { return new WindowBehaviour(behaviour, made); });
  }
  return RUN_ALL_TESTS();
}

}  // namespace verdanta::behaviour
