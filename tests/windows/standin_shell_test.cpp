// The Win32 shell against the stand-in WebView2 runtime (webview2_standin/), which lies beside
// this program as its WebView2Loader.dll: views are made later, from the message loop, and the
// page does what each test plays.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "backends/win32/win32_shell.hpp"
#include "base/asset_origin.hpp"
#include "platform/windows/wide_text.hpp"
#include "standin_runtime.hpp"
#include "temp_folder.hpp"
#include "window_rules/offline_page.hpp"
#include "window_rules/selection_window.hpp"
#include "window_rules/server_window.hpp"
#include "window_rules/server_window_title.hpp"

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
    auto made = Win32Shell::create(
        *loader, [] {}, std::move(options));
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
  ASSERT_TRUE(open_server_window(kProfile));
  const int opener = first_view_;
  const int popup = first_view_ + 1;
  wait_for(completed(opener, "https://server.example/"));
  standin_page_opens_window(opener, L"https://server.example/compose", TRUE);
  wait_for(completed(popup, "https://server.example/compose"));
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

}  // namespace
}  // namespace verdanta::shell::win32
