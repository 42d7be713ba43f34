// The Win32 shell against the stand-in WebView2 runtime (webview2_standin/), which lies beside
// this program as its WebView2Loader.dll: views are made later, from the message loop, and the
// page does what each test plays.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <wincred.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/win32/authentication_dialog.hpp"
#include "backends/win32/authentication_store.hpp"
#include "backends/win32/certificate_choice_dialog.hpp"
#include "backends/win32/win32_shell.hpp"
#include "base/asset_origin.hpp"
#include "dialog_player.hpp"
#include "message_pump.hpp"
#include "platform/windows/wide_text.hpp"
#include "standin_runtime.hpp"
#include "temp_folder.hpp"
#include "window_rules/offline_page.hpp"
#include "window_rules/selection_window.hpp"
#include "window_rules/server_window.hpp"
#include "window_rules/server_window_title.hpp"
#include "window_rules/sign_in_sites.hpp"
#include "window_rules/site_decisions_file.hpp"

namespace verdanta::shell::win32 {
namespace {

constexpr std::string_view kPage = "<!doctype html><title>page</title>";

const profiles::Profile kProfile{"0123456789abcdef01234567", "Team", "#3366cc",
                                 "https://server.example", "instance-1"};

std::string view_line(int view, const std::string& what) {
  return "view " + std::to_string(view) + ": " + what;
}

std::string completed(int view, const std::string& address) {
  return view_line(view, "NavigationCompleted " + address + " success 1 status 0 http 200");
}

std::string window_title(HWND window) {
  std::wstring title(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  title.resize(static_cast<std::size_t>(
      GetWindowTextW(window, title.data(), static_cast<int>(title.size()))));
  return platform::utf8_from_wide(title);
}

class StandInShell : public ::testing::Test {
 protected:
  void SetUp() override {
    standin_reset();
    // Views of earlier tests keep their numbers; this test's views follow them.
    first_view_ = standin_view_count();
    auto loader = WebView2Loader::load();
    ASSERT_TRUE(loader) << loader.error();
    Win32ShellOptions options;
    options.find_asset = [](std::string_view) -> std::optional<AssetFile> {
      return AssetFile{"text/html", kPage};
    };
    options.content_security_policy = "default-src 'self'";
    options.bridge_handler = [this](const std::string&, const std::string&) {
      ++bridge_calls_;
      while (hold_answers_) {
        Sleep(5);
      }
      ++bridge_answers_;
      return BridgeAnswer{true, "\"answered\""};
    };
    options.open_address = [this](const std::string& address) {
      handed_out_.push_back({address, standin_raising_event() != FALSE});
      return Result<void>();
    };
    auto made = Win32Shell::create(
        *loader, [this] { ++missing_runtime_told_; }, std::move(options));
    ASSERT_TRUE(made) << made.error();
    shell_ = std::move(made).value();
  }

  void TearDown() override {
    if (shell_) {
      for (const std::string& label : shell_->open_windows()) {
        shell_->destroy_window(label);
      }
      shell_.reset();
    }
    pump_until([] { return false; }, std::chrono::milliseconds(0));
  }

  // Runs `work` on the command runtime, as a command does, while this UI thread pumps.
  void on_worker(const std::function<void()>& work) {
    std::atomic<bool> done = false;
    shell_->spawn([&] {
      work();
      done = true;
    });
    ASSERT_TRUE(pump_until([&] { return done.load(); })) << "the worker did not finish";
  }

  // Opens the profile's window the way the open_profile command does, on a worker.
  Result<void> open_as_the_command_does(const profiles::Profile& profile) {
    auto settings = window_rules::server_window_settings(*shell_, profile, data_.path());
    if (!settings) {
      return fail(settings.error());
    }
    if (auto created = shell_->create_window(*settings); !created) {
      return created;
    }
    window_rules::style_server_window(*shell_, profile);
    return {};
  }

  Result<void> open_server_window(const profiles::Profile& profile) {
    Result<void> opened;
    on_worker([&] { opened = open_as_the_command_does(profile); });
    return opened;
  }

  Result<void> open_selection_window() {
    Result<void> opened;
    on_worker([&] {
      opened = shell_->create_window(window_rules::selection_window_settings(data_.path()));
    });
    return opened;
  }

  // The server window (view first_view_) with a popup of its page (the next view) loaded.
  void open_window_with_popup() {
    ASSERT_TRUE(open_server_window(kProfile));
    wait_for(completed(first_view_, "https://server.example/"));
    standin_page_opens_window(first_view_, L"https://server.example/compose", TRUE);
    wait_for(completed(first_view_ + 1, "https://server.example/compose"));
  }

  static void wait_for(const std::string& line) {
    ASSERT_TRUE(pump_until([&] { return journal_has(line); }))
        << "never seen: " << line << "\njournal:\n"
        << standin_journal_text();
  }

  static void wait_for_start(const std::string& start) {
    ASSERT_TRUE(pump_until([&] { return journal_has_start(start); }))
        << "never seen: " << start << "\njournal:\n"
        << standin_journal_text();
  }

  testing::TempFolder data_;
  std::unique_ptr<Win32Shell> shell_;
  std::atomic<int> bridge_calls_ = 0;
  // While set, the commands hold their answers back.
  std::atomic<bool> hold_answers_ = false;
  std::atomic<int> bridge_answers_ = 0;
  int first_view_ = 0;
  // What went to the user's default application, and whether it went from inside a handler of
  // the runtime's events.
  struct HandedOut {
    std::string address;
    bool inside_event_handler;
  };
  std::vector<HandedOut> handed_out_;
  int missing_runtime_told_ = 0;
};

TEST_F(StandInShell, ServerWindowOpensWithItsTitleAndFirstAddress) {
  const Result<void> opened = open_server_window(kProfile);
  ASSERT_TRUE(opened) << opened.error();
  const int view = first_view_;
  wait_for(completed(view, "https://server.example/"));
  const std::string label = window_rules::server_window_label(kProfile.id);
  EXPECT_EQ(window_title(standin_view_parent(view)),
            window_rules::server_window_title(kProfile.name, kProfile.origin));
  EXPECT_EQ(shell_->current_address(label), "https://server.example/");
  EXPECT_TRUE(
      journal_has("environment " +
                  platform::utf8_from_wide((data_.path() / "profiles" / kProfile.id).wstring())));
  EXPECT_TRUE(journal_has(view_line(view, "Navigate https://server.example/")));
  // A server page gets no bridge: its one script is the unread count's, on the message channel.
  EXPECT_TRUE(journal_has(view_line(view, "IsWebMessageEnabled 1")));
  const std::string scripts = view_line(view, "AddScriptToExecuteOnDocumentCreated ");
  EXPECT_TRUE(journal_has(scripts + "// The page's unread count."));
  const std::string journal = "\n" + standin_journal_text();
  EXPECT_EQ(journal.find("\n" + scripts), journal.rfind("\n" + scripts)) << journal;
}

// Keys and screen readers reach the page: the focus goes into the view when the window is shown,
// brought forward or given the focus.
TEST_F(StandInShell, FocusGoesIntoTheView) {
  ASSERT_TRUE(open_server_window(kProfile));
  const int view = first_view_;
  const std::string moved =
      view_line(view, "MoveFocus " + std::to_string(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC));
  EXPECT_TRUE(journal_has(moved));
  const std::string label = window_rules::server_window_label(kProfile.id);
  standin_clear_journal();
  shell_->show_window(label);
  EXPECT_TRUE(journal_has(moved));
  standin_clear_journal();
  SendMessageW(standin_view_parent(view), WM_SETFOCUS, 0, 0);
  EXPECT_TRUE(journal_has(moved));
}

// The runtime's dialogs and accessibility follow the window when it moves.
TEST_F(StandInShell, RuntimeIsToldWhenTheWindowMoves) {
  ASSERT_TRUE(open_server_window(kProfile));
  const int view = first_view_;
  standin_clear_journal();
  SetWindowPos(standin_view_parent(view), nullptr, 40, 60, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(journal_has(view_line(view, "NotifyParentWindowPositionChanged")));
}

// Every handler the shell adds to a view is removed when its window goes, and the view is closed.
TEST_F(StandInShell, HandlersGoWithTheirWindow) {
  ASSERT_TRUE(open_server_window(kProfile));
  ASSERT_TRUE(open_selection_window());
  const int server = first_view_;
  const int selection = first_view_ + 1;
  wait_for(completed(server, "https://server.example/"));
  wait_for(completed(selection, std::string(kAssetOrigin) + "/index.html"));
  EXPECT_GT(standin_live_handlers(server), 0);
  EXPECT_GT(standin_live_handlers(selection), 0);

  shell_->destroy_window(window_rules::server_window_label(kProfile.id));
  shell_->request_close(window_rules::kSelectionWindowLabel);
  ASSERT_TRUE(pump_until([&] { return shell_->open_windows().empty(); }));
  EXPECT_EQ(standin_live_handlers(server), 0) << standin_handler_names(server);
  EXPECT_EQ(standin_live_handlers(selection), 0) << standin_handler_names(selection);
  EXPECT_TRUE(journal_has(view_line(server, "Close")));
  EXPECT_TRUE(journal_has(view_line(selection, "Close")));
}

// A popup of the server's own pages is made in the opener's environment, serves the asset origin
// (set up after put_NewWindow, as the SDK asks) and goes with its window.
TEST_F(StandInShell, PopupIsServedAndEndsWithItsWindow) {
  const int opener = first_view_;
  const int popup = first_view_ + 1;
  open_window_with_popup();
  EXPECT_TRUE(journal_has(view_line(opener, "new window in view " + std::to_string(popup))));
  EXPECT_FALSE(journal_has_start(view_line(popup, "filter added before put_NewWindow")));

  const std::string offline = window_rules::offline_address(kProfile.origin);
  standin_page_requests_resource(popup, platform::wide_from_utf8(offline).c_str(),
                                 COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT);
  wait_for_start(view_line(popup, "served " + offline + " 200 "));

  shell_->destroy_window(window_rules::server_window_label(kProfile.id));
  EXPECT_TRUE(journal_has(view_line(popup, "Close")));
  EXPECT_EQ(standin_live_handlers(popup), 0) << standin_handler_names(popup);
}

struct FirstLoad {
  const char* name;
  BOOL success;
  COREWEBVIEW2_WEB_ERROR_STATUS status;
  int http_status;
  bool shows_offline_page;
};

class FirstLoadOfServerWindow : public StandInShell,
                                public ::testing::WithParamInterface<FirstLoad> {};

TEST_P(FirstLoadOfServerWindow, FailureShowsTheOfflinePage) {
  const FirstLoad& load = GetParam();
  standin_set_load_outcome(L"https://server.example/", load.success, load.status, load.http_status);
  const Result<void> opened = open_server_window(kProfile);
  ASSERT_TRUE(opened) << opened.error();
  const int view = first_view_;
  const std::string first =
      view_line(view, "NavigationCompleted https://server.example/ success " +
                          std::to_string(load.success) + " status " + std::to_string(load.status) +
                          " http " + std::to_string(load.http_status));
  wait_for(first);
  const std::string offline = window_rules::offline_address(kProfile.origin);
  const std::string label = window_rules::server_window_label(kProfile.id);
  if (load.shows_offline_page) {
    wait_for(completed(view, offline));
    EXPECT_TRUE(journal_has_start(view_line(view, "served " + offline + " 200 ")));
    EXPECT_EQ(shell_->current_address(label), offline);
  } else {
    // The redirect would have been asked for inside the completion, which has run.
    EXPECT_FALSE(journal_has(view_line(view, "Navigate " + offline)));
    EXPECT_EQ(shell_->current_address(label), "https://server.example/");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, FirstLoadOfServerWindow,
    ::testing::Values(
        FirstLoad{"CannotConnect", FALSE, COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT, 0, true},
        FirstLoad{"TimedOut", FALSE, COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT, 0, true},
        FirstLoad{"NameNotResolved", FALSE, COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED, 0,
                  true},
        FirstLoad{"BadGateway", FALSE, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, 502, true},
        FirstLoad{"NotFound", TRUE, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, 404, false},
        FirstLoad{"Cancelled", FALSE, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED, 0, false}),
    [](const ::testing::TestParamInfo<FirstLoad>& load) { return std::string(load.param.name); });

// The runtime makes the view later: the window is answered for only once it has its view, and a
// first load that fails at once still ends on the offline page.
TEST_F(StandInShell, WindowIsAnsweredForOnceItsViewIsMade) {
  standin_hold_controllers(TRUE);
  // The controller comes 300 ms on, from whichever message loop runs then: long enough for a
  // command that does not wait for the view to have gone on.
  SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    standin_hold_controllers(FALSE);
  });
  standin_set_load_outcome(L"https://server.example/", FALSE,
                           COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT, 0);
  const std::string label = window_rules::server_window_label(kProfile.id);
  Result<void> opened;
  Result<void> script = fail("not run");
  on_worker([&] {
    opened = open_as_the_command_does(kProfile);
    script = shell_->evaluate_script(label, "1");
  });
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_TRUE(script) << script.error();
  const int view = first_view_;
  const std::string offline = window_rules::offline_address(kProfile.origin);
  wait_for(completed(view, offline));
  EXPECT_EQ(shell_->current_address(label), offline);
}

TEST_F(StandInShell, WindowWhoseViewCannotBeMadeIsNoWindow) {
  standin_fail_controller(E_ACCESSDENIED);
  const Result<void> opened = open_server_window(kProfile);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().rfind("Die Webansicht lie\xc3\x9f sich nicht anlegen: ", 0), 0u)
      << opened.error();
  EXPECT_FALSE(shell_->has_window(window_rules::server_window_label(kProfile.id)));
}

TEST_F(StandInShell, SameOriginNavigationStaysAndForeignOnesAreRefused) {
  ASSERT_TRUE(open_server_window(kProfile));
  const int view = first_view_;
  wait_for(completed(view, "https://server.example/"));

  standin_page_navigates(view, L"https://server.example/calendar", TRUE);
  wait_for(completed(view, "https://server.example/calendar"));

  // Without a gesture a foreign address is refused silently, also when a redirect leads there.
  standin_page_navigates(view, L"https://foreign.example/", FALSE);
  wait_for(view_line(view, "cancelled https://foreign.example/"));
  standin_set_redirect(L"https://server.example/away", L"https://foreign.example/landing");
  standin_page_navigates(view, L"https://server.example/away", FALSE);
  wait_for(view_line(view, "cancelled https://foreign.example/landing"));
  standin_page_opens_window(view, L"https://foreign.example/popup", FALSE);
  wait_for(view_line(view, "new window refused https://foreign.example/popup"));

  EXPECT_EQ(shell_->current_address(window_rules::server_window_label(kProfile.id)),
            "https://server.example/calendar");
  EXPECT_FALSE(journal_has_start(view_line(view, "NavigationCompleted https://foreign.example")));
}

// A sign-in site the user allowed before is followed through the server's redirect; the fence
// still holds for every other site.
TEST_F(StandInShell, RedirectToAKeptSignInSiteIsFollowed) {
  const auto folder = data_.path() / "profiles" / kProfile.id;
  std::filesystem::create_directories(folder);
  testing::write_bytes(window_rules::sign_in_sites_file(folder), "https://login.example\n");
  ASSERT_TRUE(open_server_window(kProfile));
  const int view = first_view_;
  wait_for(completed(view, "https://server.example/"));

  standin_set_redirect(L"https://server.example/away", L"https://foreign.example/landing");
  standin_page_navigates(view, L"https://server.example/away", FALSE);
  wait_for(view_line(view, "cancelled https://foreign.example/landing"));
  standin_set_redirect(L"https://server.example/sign-in", L"https://login.example/form");
  standin_page_navigates(view, L"https://server.example/sign-in", FALSE);
  wait_for(completed(view, "https://login.example/form"));
}

// The child window of `window` (its sign-in bar's, say) that shows `text` now; null if none does.
HWND shown_child(HWND window, const std::wstring& text) {
  HWND found = child_with_text(window, text);
  return found != nullptr && IsWindowVisible(found) ? found : nullptr;
}

// The top edge of view `view` in its window, as the shell last placed it; -1 before it did.
int view_top(int view) {
  const std::string journal = "\n" + standin_journal_text();
  const std::string mark = "\n" + view_line(view, "Bounds ");
  const auto found = journal.rfind(mark);
  if (found == std::string::npos) {
    return -1;
  }
  std::istringstream rect(journal.substr(found + mark.size()));
  int left = 0;
  int top = -1;
  rect >> left >> top;
  return top;
}

// Clicks the bar's button once its quiet moment is over.
void click_when_enabled(HWND button) {
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(pump_until([&] { return IsWindowEnabled(button) != FALSE; }));
  SendMessageW(button, BM_CLICK, 0, 0);
}

const std::wstring kLoginQuestion =
    platform::wide_from_utf8(window_rules::sign_in_question("https://login.example/form"));

class StandInSignIn : public StandInShell {
 protected:
  // The runtime makes the profile's data folder, where the sites are kept; the stand-in does not.
  void SetUp() override {
    StandInShell::SetUp();
    std::filesystem::create_directories(data_.path() / "profiles" / kProfile.id);
  }

  std::filesystem::path sites_file() const {
    return window_rules::sign_in_sites_file(data_.path() / "profiles" / kProfile.id);
  }

  // The server's page at /sign-in, which the server answers with a redirect to `to`, is loaded
  // without the user's click; waits until the runtime was told not to go to `to`.
  void server_redirects_to(int view, const wchar_t* to) {
    standin_set_redirect(L"https://server.example/sign-in", to);
    standin_clear_journal();
    standin_page_navigates(view, L"https://server.example/sign-in", FALSE);
    wait_for(view_line(view, "cancelled " + platform::utf8_from_wide(to)));
  }
};

// The server's redirect to another https site asks in a bar above the view; "Hier anmelden",
// once the buttons take clicks, keeps the site and goes there, and the title says where the user
// types. The next redirect there is followed without a bar.
TEST_F(StandInSignIn, AllowingKeepsTheSiteAndFollowsIt) {
  ASSERT_TRUE(open_server_window(kProfile));
  const int view = first_view_;
  const HWND window = standin_view_parent(view);
  wait_for(completed(view, "https://server.example/"));
  EXPECT_EQ(shown_child(window, kLoginQuestion), nullptr);

  server_redirects_to(view, L"https://login.example/form");
  ASSERT_NE(shown_child(window, kLoginQuestion), nullptr) << standin_journal_text();
  const HWND allow = shown_child(window, L"Hier anmelden");
  ASSERT_NE(allow, nullptr);
  // The view makes room below the bar.
  RECT bar{};
  GetWindowRect(GetParent(allow), &bar);
  EXPECT_GT(bar.bottom, bar.top);
  EXPECT_EQ(view_top(view), bar.bottom - bar.top);
  // A click as the bar appears, aimed at the page below, answers nothing.
  SendMessageW(allow, BM_CLICK, 0, 0);
  EXPECT_FALSE(journal_has(view_line(view, "Navigate https://login.example/form")));
  EXPECT_NE(shown_child(window, kLoginQuestion), nullptr);

  click_when_enabled(allow);
  wait_for(completed(view, "https://login.example/form"));
  EXPECT_EQ(shown_child(window, kLoginQuestion), nullptr);
  EXPECT_EQ(view_top(view), 0);
  EXPECT_EQ(window_rules::read_sign_in_sites(sites_file()),
            std::vector<std::string>{"https://login.example"});
  EXPECT_EQ(window_title(window), window_rules::sign_in_window_title("https://login.example"));
  EXPECT_TRUE(handed_out_.empty());

  // Back on the server, the title is the window's again and the next sign-in goes without a bar.
  standin_page_navigates(view, L"https://server.example/", TRUE);
  wait_for(completed(view, "https://server.example/"));
  EXPECT_EQ(window_title(window),
            window_rules::server_window_title(kProfile.name, kProfile.origin));
  standin_clear_journal();
  standin_page_navigates(view, L"https://server.example/sign-in", FALSE);
  wait_for(completed(view, "https://login.example/form"));
  EXPECT_EQ(shown_child(window, kLoginQuestion), nullptr);
}

// "Ablehnen" leaves the window on its page with nothing kept and nothing handed out, and the
// page asks no second time.
TEST_F(StandInSignIn, RefusingLeavesThePageAndAsksOncePerPage) {
  ASSERT_TRUE(open_server_window(kProfile));
  const int view = first_view_;
  const HWND window = standin_view_parent(view);
  wait_for(completed(view, "https://server.example/"));

  server_redirects_to(view, L"https://login.example/form");
  click_when_enabled(shown_child(window, L"Ablehnen"));
  EXPECT_EQ(shown_child(window, kLoginQuestion), nullptr);
  server_redirects_to(view, L"https://login.example/form");
  EXPECT_EQ(shown_child(window, kLoginQuestion), nullptr);

  EXPECT_FALSE(journal_has_start(view_line(view, "Navigate https://login.example")));
  EXPECT_EQ(shell_->current_address(window_rules::server_window_label(kProfile.id)),
            "https://server.example/");
  EXPECT_FALSE(std::filesystem::exists(sites_file()));
  EXPECT_TRUE(handed_out_.empty());

  // The next page may ask again.
  standin_page_navigates(view, L"https://server.example/calendar", TRUE);
  wait_for(completed(view, "https://server.example/calendar"));
  server_redirects_to(view, L"https://login.example/form");
  EXPECT_NE(shown_child(window, kLoginQuestion), nullptr);
}

// A popup of the server's pages asks in its own window, not in its opener's.
TEST_F(StandInSignIn, PopupAsksInItsOwnWindow) {
  const int opener = first_view_;
  const int popup = first_view_ + 1;
  open_window_with_popup();

  server_redirects_to(popup, L"https://login.example/form");
  EXPECT_NE(shown_child(standin_view_parent(popup), kLoginQuestion), nullptr);
  EXPECT_EQ(shown_child(standin_view_parent(opener), kLoginQuestion), nullptr);
  click_when_enabled(shown_child(standin_view_parent(popup), L"Hier anmelden"));
  wait_for(completed(popup, "https://login.example/form"));
}

// Loads the server does not send to another https site on its own get no bar: the fence decides.
TEST_F(StandInSignIn, OtherLoadsGetNoBar) {
  struct Case {
    const char* name;
    const wchar_t* redirect_to;  // null: the page goes to `address` itself
    const wchar_t* address;
    BOOL user_initiated;
    const char* handed_out;  // empty: nothing
  };
  const Case cases[] = {
      {"plain http redirect", L"http://login.example/form", L"https://server.example/sign-in",
       FALSE, ""},
      {"user's link", nullptr, L"https://login.example/form", TRUE, "https://login.example/form"},
  };
  ASSERT_TRUE(open_server_window(kProfile));
  const int view = first_view_;
  const HWND window = standin_view_parent(view);
  wait_for(completed(view, "https://server.example/"));
  for (const Case& test : cases) {
    handed_out_.clear();
    standin_clear_journal();
    if (test.redirect_to != nullptr) {
      standin_set_redirect(test.address, test.redirect_to);
    }
    standin_page_navigates(view, test.address, test.user_initiated);
    const std::wstring refused = test.redirect_to != nullptr ? test.redirect_to : test.address;
    wait_for(view_line(view, "cancelled " + platform::utf8_from_wide(refused)));
    if (*test.handed_out != '\0') {
      ASSERT_TRUE(pump_until([&] { return !handed_out_.empty(); })) << test.name;
      EXPECT_EQ(handed_out_[0].address, test.handed_out) << test.name;
    } else {
      run_pending_messages();
      EXPECT_TRUE(handed_out_.empty()) << test.name;
    }
    EXPECT_TRUE(std::ranges::none_of(children_of(window), [](HWND child) {
      return IsWindowVisible(child) && text_of(child).starts_with(L"Dieser Server");
    })) << test.name;
  }
}

// Whether the runtime ends a refused navigation with a cancelled NavigationCompleted or with
// nothing, the page stays and no offline page comes.
TEST_F(StandInShell, RefusedNavigationLeavesThePageInEitherOrder) {
  ASSERT_TRUE(open_server_window(kProfile));
  const int view = first_view_;
  wait_for(completed(view, "https://server.example/"));
  const std::string offline = window_rules::offline_address(kProfile.origin);
  for (const BOOL completes : {FALSE, TRUE}) {
    standin_complete_cancelled_navigations(completes);
    standin_clear_journal();
    standin_page_navigates(view, L"https://foreign.example/", FALSE);
    wait_for(view_line(view, "cancelled https://foreign.example/"));
    if (completes) {
      wait_for(view_line(
          view, "NavigationCompleted https://foreign.example/ success 0 status " +
                    std::to_string(COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED) + " http 0"));
    }
    EXPECT_FALSE(journal_has(view_line(view, "Navigate " + offline))) << completes;
    EXPECT_EQ(shell_->current_address(window_rules::server_window_label(kProfile.id)),
              "https://server.example/")
        << completes;
  }
}

TEST_F(StandInShell, BridgeCallsComeOnlyFromTheAssetPage) {
  const Result<void> opened = open_selection_window();
  ASSERT_TRUE(opened) << opened.error();
  const int view = first_view_;
  const std::string start(kAssetOrigin);
  wait_for(completed(view, start + "/index.html"));
  EXPECT_TRUE(journal_has_start(view_line(view, "AddScriptToExecuteOnDocumentCreated")));

  int id = 0;
  for (const wchar_t* source : {L"https://foreign.example/", L"verdanta://other/index.html",
                                L"about:blank", L"https://app/index.html"}) {
    ++id;
    const std::wstring call = L"{\"id\":" + std::to_wstring(id) + L",\"command\":\"state\"}";
    standin_page_posts_message(view, source, call.c_str(), TRUE);
    wait_for(view_line(view, "PostWebMessageAsJson {\"id\":" + std::to_string(id) +
                                 ",\"error\":\"Nicht erlaubt.\"}"));
  }
  EXPECT_EQ(bridge_calls_, 0);

  // The page of the asset origin reaches the commands and gets its answer.
  standin_page_posts_message(view, L"verdanta://app/index.html",
                             L"{\"id\":9,\"command\":\"state\"}", TRUE);
  wait_for(view_line(view, "PostWebMessageAsJson {\"id\":9,\"ok\":\"answered\"}"));
  EXPECT_EQ(bridge_calls_, 1);
}

// Call ids start again in every document: an answer that comes after the page has moved on to
// another document of the asset origin settles nothing there.
TEST_F(StandInShell, LateAnswerReachesNoLaterDocument) {
  ASSERT_TRUE(open_selection_window());
  const int view = first_view_;
  const std::string index = std::string(kAssetOrigin) + "/index.html";
  wait_for(completed(view, index));
  hold_answers_ = true;
  standin_page_posts_message(view, L"verdanta://app/index.html",
                             L"{\"id\":1,\"command\":\"state\"}", TRUE);
  ASSERT_TRUE(pump_until([&] { return bridge_calls_ == 1; }));
  standin_clear_journal();
  standin_page_navigates(view, L"verdanta://app/index.html", TRUE);
  wait_for(completed(view, index));
  hold_answers_ = false;
  ASSERT_TRUE(pump_until([&] { return bridge_answers_ == 1; }));
  // A call of the new document is answered after the late one has had its turn.
  standin_page_posts_message(view, L"verdanta://app/index.html",
                             L"{\"id\":2,\"command\":\"state\"}", TRUE);
  wait_for(view_line(view, "PostWebMessageAsJson {\"id\":2,\"ok\":\"answered\"}"));
  EXPECT_FALSE(journal_has_start(view_line(view, "PostWebMessageAsJson {\"id\":1,")));
}

// The message channel of a server window carries the unread count only: a bridge call from its
// page reaches no command and gets no answer.
TEST_F(StandInShell, ServerPagesReachNoCommand) {
  ASSERT_TRUE(open_server_window(kProfile));
  const int view = first_view_;
  wait_for(completed(view, "https://server.example/"));
  standin_page_posts_message(view, L"https://server.example/", L"{\"id\":1,\"command\":\"state\"}",
                             TRUE);
  wait_for(view_line(view, "message from https://server.example/"));
  standin_page_sets_title(view, L"after the call");
  wait_for(view_line(view, "DocumentTitleChanged after the call"));
  EXPECT_EQ(bridge_calls_, 0);
  EXPECT_FALSE(journal_has_start(view_line(view, "PostWebMessage")));
}

// The runtime names no frame when a download starts: one that the view policy does not admit is
// cancelled before any dialog, in the selection window, for a blob another origin made, and
// while a frame of another origin is in the server's page.
TEST_F(StandInShell, DownloadsThePolicyRefusesAreCancelledAtOnce) {
  ASSERT_TRUE(open_server_window(kProfile));
  const int server = first_view_;
  wait_for(completed(server, "https://server.example/"));
  struct Case {
    const wchar_t* frame;  // a frame of the page's origin that navigates first, if any
    const wchar_t* download;
  };
  const Case cases[] = {
      {nullptr, L"blob:https://ads.example/1f0c"},
      {L"https://ads.example/frame", L"https://server.example/a.txt"},
  };
  for (const Case& download : cases) {
    if (download.frame != nullptr) {
      standin_page_frame_navigates(server, L"https://server.example", download.frame, FALSE);
      wait_for(
          view_line(server, "FrameNavigationStarting " + platform::utf8_from_wide(download.frame)));
    }
    standin_page_starts_download(server, download.download, L"C:\\users\\a.txt");
    wait_for(
        view_line(server, "download cancelled " + platform::utf8_from_wide(download.download)));
  }

  ASSERT_TRUE(open_selection_window());
  const int selection = first_view_ + 1;
  wait_for(completed(selection, std::string(kAssetOrigin) + "/index.html"));
  standin_page_starts_download(selection, L"verdanta://app/a.txt", L"C:\\users\\a.txt");
  wait_for(view_line(selection, "download cancelled verdanta://app/a.txt"));
}

std::wstring wide(const std::string& text) {
  return platform::wide_from_utf8(text);
}

// A page's wish to open an address the system hands to an application.
struct SchemeLaunch {
  const char* name;
  const char* uri;
  const char* initiating_origin;
  BOOL user_initiated;
  // What reaches the default application; empty for nothing.
  const char* handed_out;
};

class ExternalSchemeLaunch : public StandInShell,
                             public ::testing::WithParamInterface<SchemeLaunch> {};

// The runtime's own "open the application?" prompt never comes: every launch is cancelled, and
// only the user's own click in the server's document reaches the external opening, after the
// runtime's handler has returned.
TEST_P(ExternalSchemeLaunch, IsCancelledAndHandedOutOnlyAsTheFenceSays) {
  const SchemeLaunch& launch = GetParam();
  ASSERT_TRUE(open_server_window(kProfile));
  const int view = first_view_;
  wait_for(completed(view, "https://server.example/"));
  standin_page_launches_scheme(view, wide(launch.uri).c_str(),
                               wide(launch.initiating_origin).c_str(), launch.user_initiated);
  wait_for(view_line(view, std::string("external scheme cancelled ") + launch.uri));
  EXPECT_FALSE(journal_has_start(view_line(view, "the runtime asks to open")));
  // The cancellation is noted after the shell's handler and whatever it posted have run.
  if (*launch.handed_out == '\0') {
    EXPECT_TRUE(handed_out_.empty()) << handed_out_.front().address;
    return;
  }
  ASSERT_EQ(handed_out_.size(), 1u);
  EXPECT_EQ(handed_out_[0].address, launch.handed_out);
  EXPECT_FALSE(handed_out_[0].inside_event_handler);
}

INSTANTIATE_TEST_SUITE_P(
    Launches, ExternalSchemeLaunch,
    ::testing::Values(SchemeLaunch{"MailByTheUserOnTheServer", "mailto:team@example.org",
                                   "https://server.example", TRUE, "mailto:team@example.org"},
                      SchemeLaunch{"PhoneByTheUserOnTheServer", "tel:+4930123456",
                                   "https://server.example", TRUE, "tel:+4930123456"},
                      SchemeLaunch{"MailWithoutAGesture", "mailto:team@example.org",
                                   "https://server.example", FALSE, ""},
                      SchemeLaunch{"MailFromAForeignFrame", "mailto:team@example.org",
                                   "https://ads.example", TRUE, ""},
                      SchemeLaunch{"MailFromAnotherPortOfTheServer", "mailto:team@example.org",
                                   "https://server.example:8443", TRUE, ""},
                      SchemeLaunch{"CustomSchemeByTheUserOnTheServer", "meetings://join/42",
                                   "https://server.example", TRUE, ""},
                      SchemeLaunch{"MailWithoutAnInitiator", "mailto:team@example.org", "", TRUE,
                                   ""}),
    [](const ::testing::TestParamInfo<SchemeLaunch>& launch) {
      return std::string(launch.param.name);
    });

// A foreign address the user clicked, as a link or as a popup, is handed out after
// NavigationStarting or NewWindowRequested has returned, never from inside it.
struct ForeignClick {
  const char* name;
  void (*play)(int view, const wchar_t* uri, BOOL user_initiated);
  const char* refused;
};

class ForeignClickHandOver : public StandInShell,
                             public ::testing::WithParamInterface<ForeignClick> {};

TEST_P(ForeignClickHandOver, RunsAfterTheRuntimesHandler) {
  const ForeignClick& click = GetParam();
  ASSERT_TRUE(open_server_window(kProfile));
  const int view = first_view_;
  wait_for(completed(view, "https://server.example/"));
  click.play(view, L"https://foreign.example/article", TRUE);
  wait_for(view_line(view, std::string(click.refused) + " https://foreign.example/article"));
  ASSERT_TRUE(pump_until([&] { return handed_out_.size() == 1; }));
  EXPECT_EQ(handed_out_[0].address, "https://foreign.example/article");
  EXPECT_FALSE(handed_out_[0].inside_event_handler);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, ForeignClickHandOver,
    ::testing::Values(ForeignClick{"Link", standin_page_navigates, "cancelled"},
                      ForeignClick{"Popup", standin_page_opens_window, "new window refused"}),
    [](const ::testing::TestParamInfo<ForeignClick>& click) {
      return std::string(click.param.name);
    });

struct FrameLoad {
  const char* name;
  const char* frame_origin;
  const char* uri;
  bool loads;
  bool foreign;
};

// Frames load the web and nothing else, so that no frame reaches an application through the
// runtime; a frame of another origin is noted until the next document.
TEST_F(StandInShell, FramesLoadOnlyTheWebAndForeignOnesAreNoted) {
  const FrameLoad frames[] = {
      {"OwnServer", "https://server.example", "https://server.example/embed", true, false},
      {"OtherOrigin", "https://server.example", "https://video.example/embed", true, true},
      {"OtherPort", "https://server.example", "https://server.example:8443/", true, true},
      {"Blank", "https://server.example", "about:blank", true, false},
      {"MailInAForeignFrame", "https://ads.example", "mailto:team@example.org", false, false},
      {"MailInTheServersFrame", "https://server.example", "mailto:team@example.org", false, false},
      {"CustomScheme", "https://ads.example", "meetings://join/42", false, false},
      {"LocalFile", "https://server.example", "file:///C:/Windows/win.ini", false, false},
      {"Data", "https://ads.example", "data:text/html,<b>x</b>", false, false}};
  ASSERT_TRUE(open_server_window(kProfile));
  const int view = first_view_;
  const std::string label = window_rules::server_window_label(kProfile.id);
  wait_for(completed(view, "https://server.example/"));
  int document = 0;
  for (const FrameLoad& frame : frames) {
    SCOPED_TRACE(frame.name);
    standin_clear_journal();
    standin_page_frame_navigates(view, wide(frame.frame_origin).c_str(), wide(frame.uri).c_str(),
                                 TRUE);
    wait_for(view_line(
        view, (frame.loads ? "frame loads " : "frame cancelled ") + std::string(frame.uri)));
    EXPECT_FALSE(journal_has_start(view_line(view, "the runtime asks to open")));
    EXPECT_TRUE(handed_out_.empty());
    EXPECT_EQ(shell_->shows_foreign_frame(label), frame.foreign);

    const std::string next = "https://server.example/" + std::to_string(++document);
    standin_page_navigates(view, wide(next).c_str(), TRUE);
    wait_for(completed(view, next));
    EXPECT_FALSE(shell_->shows_foreign_frame(label));
  }
}

// The bridge's script is in place for the first document, also when the runtime takes its time
// to add it.
TEST_F(StandInShell, FirstPageFindsTheBridge) {
  standin_hold_scripts(TRUE);
  SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    standin_hold_scripts(FALSE);
  });
  ASSERT_TRUE(open_selection_window());
  const int view = first_view_;
  const std::string index = std::string(kAssetOrigin) + "/index.html";
  wait_for(completed(view, index));
  EXPECT_TRUE(journal_has(view_line(view, "document " + index + " with 1 scripts")))
      << standin_journal_text();
}

struct OldRuntime {
  const char* name;
  HRESULT environment;
  HRESULT controller;
  int interface_version;
  bool told_missing;
};

class TooOldRuntime : public StandInShell, public ::testing::WithParamInterface<OldRuntime> {};

// An installed runtime older than the program needs makes no window and shows the dialog of a
// missing runtime, whether creation fails on it or the view lacks an interface.
TEST_P(TooOldRuntime, ShowsTheMissingRuntimeDialog) {
  const OldRuntime& runtime = GetParam();
  standin_fail_environment(runtime.environment);
  standin_fail_controller(runtime.controller);
  standin_set_interface_version(runtime.interface_version);
  const Result<void> opened = open_server_window(kProfile);
  ASSERT_FALSE(opened);
  EXPECT_FALSE(shell_->has_window(window_rules::server_window_label(kProfile.id)));
  EXPECT_EQ(missing_runtime_told_, runtime.told_missing ? 1 : 0) << opened.error();
  // Told once, however many windows fail.
  EXPECT_FALSE(open_server_window(kProfile));
  EXPECT_EQ(missing_runtime_told_, runtime.told_missing ? 1 : 0);
}

constexpr HRESULT kProductVersion = HRESULT_FROM_WIN32(ERROR_PRODUCT_VERSION);

INSTANTIATE_TEST_SUITE_P(
    Runtimes, TooOldRuntime,
    ::testing::Values(OldRuntime{"EnvironmentRefused", kProductVersion, S_OK, 18, true},
                      OldRuntime{"ControllerRefused", S_OK, kProductVersion, 18, true},
                      OldRuntime{"ViewLacksTheNewestInterface", S_OK, S_OK, 17, true},
                      OldRuntime{"OtherFailure", S_OK, E_ACCESSDENIED, 18, false}),
    [](const ::testing::TestParamInfo<OldRuntime>& runtime) {
      return std::string(runtime.param.name);
    });

// The dialog titled `title`, from another thread than the one that shows it; waited for up to
// ten seconds.
HWND wait_for_dialog(const wchar_t* title) {
  HWND dialog = nullptr;
  for (int tries = 0; dialog == nullptr && tries < 2000; ++tries) {
    dialog = FindWindowW(L"#32770", title);
    Sleep(5);
  }
  return dialog;
}

// What the user does in the sign-in dialog; none: no dialog may come.
enum class SignInUser { none, types, types_and_keeps, cancels };

struct SignInRequest {
  const char* name;
  const char* uri;
  // A frame of this origin is in the page first; none when empty.
  const char* frame;
  SignInUser user;
  const char* outcome;
  bool kept;
};

class BasicAuthentication : public StandInShell,
                            public ::testing::WithParamInterface<SignInRequest> {
 protected:
  void SetUp() override {
    StandInShell::SetUp();
    CredDeleteW(target_.c_str(), CRED_TYPE_GENERIC, 0);
  }
  void TearDown() override {
    CredDeleteW(target_.c_str(), CRED_TYPE_GENERIC, 0);
    StandInShell::TearDown();
  }

  // Plays the user in the dialog, on a thread of its own while this one runs the dialog; says
  // what the dialog showed as the server's words.
  static std::string answer_dialog(SignInUser user) {
    HWND dialog = wait_for_dialog(L"Anmeldung");
    if (dialog == nullptr) {
      return "no dialog";
    }
    std::wstring realm(256, L'\0');
    realm.resize(static_cast<std::size_t>(
        GetDlgItemTextW(dialog, kSignInRealm, realm.data(), static_cast<int>(realm.size()))));
    SetDlgItemTextW(dialog, kSignInUserName, L"alice");
    SetDlgItemTextW(dialog, kSignInPassword, L"geheim");
    if (user == SignInUser::types_and_keeps) {
      SendDlgItemMessageW(dialog, kSignInRemember, BM_SETCHECK, BST_CHECKED, 0);
    }
    PostMessageW(dialog, WM_COMMAND, user == SignInUser::cancels ? IDCANCEL : IDOK, 0);
    return platform::utf8_from_wide(realm);
  }

  const std::wstring target_ =
      sign_in_target(window_rules::server_window_label(kProfile.id), "https://server.example");
};

// The server's request for a login gets the dialog only from the server's own page; what the
// user types is the answer, kept for the profile only when the user says so, and a kept login
// answers the next request without a dialog.
TEST_P(BasicAuthentication, AsksOnlyForTheServerAndKeepsOnlyWhenTold) {
  const SignInRequest& request = GetParam();
  ASSERT_TRUE(open_server_window(kProfile));
  const int view = first_view_;
  wait_for(completed(view, "https://server.example/"));
  if (*request.frame != '\0') {
    standin_page_frame_navigates(view, L"https://server.example", wide(request.frame).c_str(),
                                 FALSE);
    wait_for(view_line(view, std::string("frame loads ") + request.frame));
  }
  std::string shown;
  std::thread user;
  if (request.user != SignInUser::none) {
    user = std::thread([&] { shown = answer_dialog(request.user); });
  }
  standin_page_asks_basic_authentication(view, wide(request.uri).c_str(),
                                         L"Basic realm=\"Team-Bereich\"");
  const std::string answered =
      view_line(view, "basic authentication for " + std::string(request.uri) + request.outcome);
  wait_for(answered);
  if (user.joinable()) {
    user.join();
    EXPECT_EQ(shown, "Der Server schreibt: \xe2\x80\x9eTeam-Bereich\xe2\x80\x9c");
  }
  EXPECT_EQ(FindWindowW(L"#32770", L"Anmeldung"), nullptr);
  const auto kept = read_sign_in(target_);
  ASSERT_EQ(kept.has_value(), request.kept);
  if (!request.kept) {
    return;
  }
  EXPECT_EQ(kept->user_name, L"alice");
  // The next request of the page is answered from the Credential Manager, without a dialog.
  standin_clear_journal();
  standin_page_navigates(view, L"https://server.example/next", TRUE);
  wait_for(completed(view, "https://server.example/next"));
  standin_page_asks_basic_authentication(view, wide(request.uri).c_str(),
                                         L"Basic realm=\"Team-Bereich\"");
  wait_for(answered);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, BasicAuthentication,
    ::testing::Values(SignInRequest{"Typed", "https://server.example/files", "", SignInUser::types,
                                    " as alice with a password of 6 characters", false},
                      SignInRequest{"TypedAndKept", "https://server.example/files", "",
                                    SignInUser::types_and_keeps,
                                    " as alice with a password of 6 characters", true},
                      SignInRequest{"Cancelled", "https://server.example/files", "",
                                    SignInUser::cancels, " cancelled", false},
                      SignInRequest{"OtherOrigin", "https://foreign.example/files", "",
                                    SignInUser::none, " cancelled", false},
                      SignInRequest{"WhileAForeignFrameIsInThePage", "https://server.example/files",
                                    "https://ads.example/banner", SignInUser::none, " cancelled",
                                    false}),
    [](const ::testing::TestParamInfo<SignInRequest>& request) {
      return std::string(request.param.name);
    });

// A kept login answers first; when the server asks again it was wrong, and the user is asked,
// a few times in a row; then the page shows what the server says, without another dialog.
TEST_F(BasicAuthentication, WrongLoginsAskAFewTimesThenThePageShowsTheServersAnswer) {
  SignInAnswer kept;
  kept.user_name = L"alice";
  kept.password = L"veraltet";
  ASSERT_TRUE(keep_sign_in(target_, kept));
  ASSERT_TRUE(open_server_window(kProfile));
  const int view = first_view_;
  wait_for(completed(view, "https://server.example/"));
  const std::string line = view_line(view, "basic authentication for https://server.example/files");
  const char* const outcomes[] = {" as alice with a password of 8 characters",
                                  " as alice with a password of 6 characters",
                                  " as alice with a password of 6 characters", " cancelled"};
  int asked = 0;
  for (const char* outcome : outcomes) {
    SCOPED_TRACE(asked);
    standin_clear_journal();
    // The first answer is the kept one and the last is the server's page: no dialog for them.
    std::thread user;
    const bool dialog = asked != 0 && asked != 3;
    if (dialog) {
      user = std::thread([] { answer_dialog(SignInUser::types); });
    }
    standin_page_asks_basic_authentication(view, L"https://server.example/files",
                                           L"Basic realm=\"Team-Bereich\"");
    wait_for(line + outcome);
    if (user.joinable()) {
      user.join();
    }
    ++asked;
  }
}

struct CertificateRequest {
  const char* name;
  const wchar_t* host;
  int port;
  const wchar_t* trusted;
  // The certificate the user picks in the dialog; -1: cancels, -2: no dialog may come.
  int pick;
  const char* outcome;
};

// Plays the user in the choice of a certificate, on a thread of its own; says what the list
// offered.
std::string choose_certificate(int pick) {
  HWND dialog = wait_for_dialog(L"Zertifikat f\u00fcr server.example");
  if (dialog == nullptr) {
    return "no dialog";
  }
  std::string offered;
  const auto count = SendDlgItemMessageW(dialog, kCertificateList, LB_GETCOUNT, 0, 0);
  for (LRESULT at = 0; at < count; ++at) {
    std::wstring item(256, L'\0');
    item.resize(static_cast<std::size_t>(
        SendDlgItemMessageW(dialog, kCertificateList, LB_GETTEXT, static_cast<WPARAM>(at),
                            reinterpret_cast<LPARAM>(item.data()))));
    offered += platform::utf8_from_wide(item) + "\n";
  }
  if (pick >= 0) {
    SendDlgItemMessageW(dialog, kCertificateList, LB_SETCURSEL, static_cast<WPARAM>(pick), 0);
  }
  PostMessageW(dialog, WM_COMMAND, pick >= 0 ? IDOK : IDCANCEL, 0);
  return offered;
}

// Only the window's own server gets the user's choice among the certificates it would accept;
// every other request, and a cancelled choice, goes on without one, and the runtime's own
// choice never comes.
TEST_F(StandInShell, ClientCertificateIsChosenByTheUserForTheServerOnly) {
  const CertificateRequest requests[] = {
      {"Chosen", L"server.example", 443, L"Alice\nBob", 1, " answered with Bob"},
      {"Cancelled", L"server.example", 443, L"Alice\nBob", -1, " answered without a certificate"},
      {"OtherHost", L"foreign.example", 443, L"Alice\nBob", -2, " answered without a certificate"},
      {"OtherPort", L"server.example", 8443, L"Alice\nBob", -2, " answered without a certificate"},
      {"NoneTrusted", L"server.example", 443, L"", -2, " answered without a certificate"}};
  ASSERT_TRUE(open_server_window(kProfile));
  const int view = first_view_;
  wait_for(completed(view, "https://server.example/"));
  for (const CertificateRequest& request : requests) {
    SCOPED_TRACE(request.name);
    standin_clear_journal();
    std::string offered;
    std::thread user;
    if (request.pick != -2) {
      user = std::thread([&] { offered = choose_certificate(request.pick); });
    }
    standin_page_asks_client_certificate(view, request.host, request.port, request.trusted);
    wait_for(view_line(view, "client certificate for " + platform::utf8_from_wide(request.host) +
                                 ":" + std::to_string(request.port) + request.outcome));
    if (user.joinable()) {
      user.join();
      EXPECT_EQ(offered,
                "Alice \xe2\x80\x93 ausgestellt von CN=Team CA\n"
                "Bob \xe2\x80\x93 ausgestellt von CN=Team CA\n");
    }
    EXPECT_EQ(FindWindowW(L"#32770", L"Zertifikat f\u00fcr server.example"), nullptr);
  }
}

}  // namespace
}  // namespace verdanta::shell::win32
