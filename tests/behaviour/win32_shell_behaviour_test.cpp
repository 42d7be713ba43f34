// The window behaviours on the Win32 shell under Wine, against the stand-in WebView2 runtime that
// lies beside this program as its WebView2Loader.dll: the page's actions are played through
// standin_control.h and read back from its journal.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <thread>

#include "backends/win32/win32_shell.hpp"
#include "base/asset_origin.hpp"
#include "dialog_player.hpp"
#include "hand_out_recorder.hpp"
#include "platform/windows/wide_text.hpp"
#include "standin_runtime.hpp"
#include "temp_folder.hpp"
#include "window_behaviours.hpp"
#include "window_rules/offline_page.hpp"
#include "window_rules/selection_window.hpp"

namespace verdanta::behaviour {
namespace {

using shell::win32::journal_has;
using shell::win32::journal_has_start;
using shell::win32::pump_until;
using shell::win32::standin_journal_text;
using shell::win32::standin_source;

constexpr std::string_view kPage = "<!doctype html><title>page</title>";
// The limit of one wait in until(); a condition that holds sooner ends the wait sooner.
constexpr auto kPatience = std::chrono::seconds(30);

// Every journal search goes through this prefix, so that equal events of two windows stay apart:
// view 1 and "cancelled X" give "view 1: cancelled X".
std::string view_line(int view, const std::string& what) {
  return "view " + std::to_string(view) + ": " + what;
}

std::wstring wide(const std::string& text) {
  return platform::wide_from_utf8(text);
}

// While it runs, a second thread plays the user who closes every dialog that this (UI) thread
// shows, and notes that there was one.
class DialogCloser {
 public:
  // The thread id is taken here, on the constructing thread, so an instance must be made on the
  // thread that will show the dialogs, and before the action that raises one.
  explicit DialogCloser(UINT message, WPARAM command)
      : ui_(GetCurrentThreadId()), playing_([this, message, command] {
          while (!stop_) {
            if (HWND dialog = shell::win32::dialog_of(ui_)) {
              // Set before the closing message is posted, so that whoever sees the dialog's result
              // also finds seen() true.
              seen_ = true;
              Sleep(300);  // let it finish laying out its controls
              // Posted, not sent: this thread must not wait for the UI thread. A dialog still open
              // at the next round gets the message again.
              PostMessageW(dialog, message, command, 0);
            }
            Sleep(50);
          }
        }) {}
  // The loop looks at stop_ once a round, so the join can take the length of its sleeps, about 350
  // ms.
  ~DialogCloser() {
    stop_ = true;
    playing_.join();
  }
  bool seen() const { return seen_; }

 private:
  DWORD ui_;
  std::atomic<bool> stop_ = false;
  std::atomic<bool> seen_ = false;
  // Declared last because members start in this order: the thread reads ui_, stop_ and seen_ from
  // its first moment.
  std::thread playing_;
};

class Win32ShellUnderTest final : public ShellUnderTest {
 public:
  Win32ShellUnderTest() {
    standin_reset();
    auto loader = shell::win32::WebView2Loader::load();
    if (!loader) {
      ADD_FAILURE() << loader.error();
      return;
    }
    shell::win32::Win32ShellOptions options;
    options.find_asset = [](std::string_view) -> std::optional<shell::AssetFile> {
      return shell::AssetFile{"text/html", kPage};
    };
    options.content_security_policy = "default-src 'self'";
    // The count tells bridge_call_from whether a call got through to the commands; the fixed
    // answer is already JSON, quotes included.
    options.bridge_handler = [this](const std::string&, const std::string&) {
      ++bridge_calls_;
      return shell::BridgeAnswer{true, "\"answered\""};
    };
    options.window_state_file = data_.path() / ".window-state.json";
    auto made = shell::win32::Win32Shell::create(
        *loader, [] {}, std::move(options));
    if (!made) {
      ADD_FAILURE() << made.error();
      return;
    }
    shell_ = std::move(made).value();
    // The recorder keeps a reference to the shell, so it can only be made once create() has
    // succeeded.
    recorder_.emplace(*shell_);
  }

  // Windows go first, while the shell can still destroy them, then the recorder that refers to the
  // shell, then the shell. The last pump has a condition that never holds, so its zero limit ends
  // it.
  ~Win32ShellUnderTest() override {
    if (shell_) {
      for (const std::string& label : shell_->open_windows()) {
        shell_->destroy_window(label);
      }
      recorder_.reset();
      shell_.reset();
    }
    pump_until([] { return false; }, std::chrono::milliseconds(0));
  }

  // The window rules get the recorder, not shell_, or their hand-outs would reach the default
  // application.
  shell::Shell& shell() override { return *recorder_; }
  std::vector<std::string> handed_out() override { return recorder_->handed_out(); }
  std::string origin() override { return "https://server.example"; }
  std::string foreign_origin() override { return "https://foreign.example"; }
  std::filesystem::path data_folder() override { return data_.path(); }

  bool until(const std::function<bool()>& done) override { return pump_until(done, kPatience); }
  // The stand-in raises what a page does from the message loop, soon after it is played.
  void settle() override {
    // The condition never holds, so the pump always runs for the full half second.
    pump_until([] { return false; }, std::chrono::milliseconds(500));
  }

  // The first two fail without any HTTP answer, hence status 0; a bad gateway is an answer, so it
  // carries 502 and no specific web error.
  void fail_first_load(FirstLoadFailure failure) override {
    switch (failure) {
      case FirstLoadFailure::refused:
        fail_start(FALSE, COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT, 0);
        break;
      case FirstLoadFailure::timed_out:
        fail_start(FALSE, COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT, 0);
        break;
      case FirstLoadFailure::bad_gateway:
        fail_start(FALSE, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, 502);
        break;
    }
  }
  // The view comes later than the window, from the message loop, and its first load fails at
  // once: the failure is the first thing the shell hears of the view.
  void fail_first_load_at_once() override {
    standin_hold_controllers(TRUE);
    // A timer without a window is delivered through this thread's message queue, so the views are
    // released only while the test pumps. Killing it first makes it fire once.
    SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR timer, DWORD) {
      KillTimer(nullptr, timer);
      standin_hold_controllers(FALSE);
    });
    fail_start(FALSE, COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT, 0);
  }
  void wait_for_first_load(const std::string& label) override {
    // The newest view has the highest number: with two views counted, it is view 1. Opening a
    // label again replaces its entry.
    const int view = standin_view_count() - 1;
    views_[label] = view;
    // After an armed failure the load to wait for is that of the offline page, not the failed one.
    // The flag is cleared so that the next window is expected to load normally.
    const std::string shown =
        first_load_fails_ ? window_rules::offline_address(origin()) : origin() + "/";
    first_load_fails_ = false;
    wait_for_start(view_line(view, "NavigationCompleted " + shown + " "));
  }

  std::string window_title(const std::string& label) override {
    HWND window = standin_view_parent(view_of(label));
    // One character more than the text, for the terminating null that GetWindowTextW writes; its
    // return value leaves the null out, so a title of 4 characters uses a buffer of 5 and is cut
    // back to 4.
    std::wstring title(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    title.resize(static_cast<std::size_t>(
        GetWindowTextW(window, title.data(), static_cast<int>(title.size()))));
    return platform::utf8_from_wide(title);
  }
  std::optional<shell::Rgb> title_bar_color(const std::string&) override {
    ADD_FAILURE() << "the table says the Win32 shell cannot show this";
    return std::nullopt;
  }

  void page_navigates(const std::string& label, const std::string& address, bool gesture) override {
    navigate(view_of(label), address, gesture);
  }
  bool page_opens_popup(const std::string& label, const std::string& address) override {
    const int opener = view_of(label);
    // Read before the page acts, because a popup's view will take the next free number.
    const int next = standin_view_count();
    standin_page_opens_window(opener, wide(address).c_str(), TRUE);
    const std::string opened = view_line(opener, "new window in view " + std::to_string(next));
    const std::string refused = view_line(opener, "new window refused " + address);
    EXPECT_TRUE(until([&] { return journal_has(opened) || journal_has(refused); }))
        << standin_journal_text();
    // A refusal leaves popup_ as it was, so popup_address() still reports nothing if no popup was
    // opened before.
    if (!journal_has(opened)) {
      return false;
    }
    popup_ = next;
    wait_for_start(view_line(next, "NavigationCompleted " + address + " "));
    return true;
  }
  void popup_navigates(const std::string& address) override { navigate(popup_, address, true); }
  std::optional<std::string> popup_address() override {
    // The number stays set after the popup has gone; a view without a parent window is what counts
    // as closed.
    if (popup_ < 0 || standin_view_parent(popup_) == nullptr) {
      return std::nullopt;
    }
    return standin_source(popup_);
  }

  bool download_is_cancelled(const std::string& label) override {
    const int view = view_of(label);
    const std::string address = origin() + "/attachment";
    // Presses the dialog's Cancel button: IDCANCEL in the low word and BN_CLICKED, which is 0, in
    // the high word.
    const DialogCloser user(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
    standin_page_starts_download(view, wide(address).c_str(), L"C:\\users\\Downloads\\Bericht.txt");
    // Either outcome ends the wait, so a download that was let through is reported by
    // download_left_a_file() instead of running into the time limit.
    EXPECT_TRUE(until([&] {
      return journal_has(view_line(view, "download cancelled " + address)) ||
             journal_has_start(view_line(view, "download of " + address));
    })) << standin_journal_text();
    download_view_ = view;
    return user.seen();
  }
  // The stand-in writes no file itself: a download the shell let through shows as the place the
  // runtime was given.
  bool download_left_a_file() override {
    return journal_has_start(view_line(download_view_, "download of "));
  }

  PermissionAnswers page_asks_permissions(const std::string& label) override {
    const int view = view_of(label);
    const std::string page = origin() + "/";
    // Covers both requests below, so a question for either one makes user_was_asked true.
    const DialogCloser user(WM_CLOSE, 0);
    PermissionAnswers answers;
    for (const auto& [kind, answer] :
         {std::pair{COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS, &answers.notifications},
          std::pair{COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION, &answers.geolocation}}) {
      standin_page_requests_permission(view, wide(page).c_str(), kind, TRUE);
      const std::string start =
          view_line(view, "permission " + std::to_string(kind) + " for " + page + " ");
      EXPECT_TRUE(until([&] { return journal_has_start(start); })) << standin_journal_text();
      // The added line break lets a search for a whole line's start also match the journal's first
      // line.
      const std::string journal = "\n" + standin_journal_text();
      const auto at = journal.find("\n" + start);
      // The state is the word between the start and the next space. With the line at 0 and a start
      // of 10 characters it begins at 11; a space at 16 gives 16 - 0 - 1 - 10 = 5 characters,
      // "allow". Other words than allow and deny are passed on as they are, so that the comparison
      // shows them.
      const std::string state =
          at == std::string::npos
              ? ""
              : journal.substr(at + 1 + start.size(),
                               journal.find(' ', at + 1 + start.size()) - at - 1 - start.size());
      *answer = state == "allow" ? "granted" : state == "deny" ? "denied" : state;
    }
    answers.user_was_asked = user.seen();
    return answers;
  }

  BridgeOutcome bridge_call_from(const std::string& address) override {
    // The window with the bridge is opened on the first call and used again by later ones; the
    // calls differ only in the address the message claims to come from.
    if (selection_view_ < 0) {
      Result<void> opened = fail("not run");
      as_command([&] {
        opened = shell_->create_window(window_rules::selection_window_settings(data_.path()));
      });
      EXPECT_TRUE(opened) << opened.error();
      selection_view_ = standin_view_count() - 1;
      wait_for_start(view_line(
          selection_view_, "NavigationCompleted " + std::string(kAssetOrigin) + "/index.html "));
    }
    const int calls = bridge_calls_;
    // A new id for each call keeps an earlier answer in the journal from being taken for this one;
    // the comma after it in the search keeps id 1 from matching id 10.
    const std::string id = std::to_string(++call_id_);
    standin_page_posts_message(selection_view_, wide(address).c_str(),
                               wide("{\"id\":" + id + ",\"command\":\"state\"}").c_str(), TRUE);
    const std::string start =
        view_line(selection_view_, "PostWebMessageAsJson {\"id\":" + id + ",");
    wait_for_start(start);
    const std::string journal = "\n" + standin_journal_text();
    const auto at = journal.find("\n" + start) + 1 + start.size();
    const std::string answer = journal.substr(at, journal.find('\n', at) - at);
    // {"ok":VALUE} or {"error":VALUE} without the call's id.
    const auto colon = answer.find(':');
    // For "ok":"answered"} the colon is at 4 and the size is 16, so 16 - 4 - 2 = 10 characters
    // from position 5 are taken: the quoted value without the closing brace.
    return {bridge_calls_ > calls, answer.substr(colon + 1, answer.size() - colon - 2)};
  }

  void place_window(const std::string& label, const Geometry& geometry) override {
    SetWindowPos(standin_view_parent(view_of(label)), nullptr, geometry.x, geometry.y,
                 geometry.width, geometry.height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  Geometry window_geometry(const std::string& label) override {
    RECT frame{};
    GetWindowRect(standin_view_parent(view_of(label)), &frame);
    // A RECT holds edges, not sizes: left 123 and right 923 make a width of 800.
    return {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
  }

 private:
  // Has to run before the window opens. It sets the outcome for the profile's first address and
  // notes it for wait_for_first_load.
  void fail_start(BOOL success, COREWEBVIEW2_WEB_ERROR_STATUS status, int http_status) {
    standin_set_load_outcome(wide(origin() + "/").c_str(), success, status, http_status);
    first_load_fails_ = true;
  }

  int view_of(const std::string& label) {
    const auto found = views_.find(label);
    EXPECT_NE(found, views_.end()) << label;
    // An unknown label fails the test without ending it, and -1 stands for no view.
    return found != views_.end() ? found->second : -1;
  }

  // Plays the navigation and waits until the shell has let it through or refused it.
  void navigate(int view, const std::string& address, bool gesture) {
    standin_page_navigates(view, wide(address).c_str(), gesture ? TRUE : FALSE);
    // A refusal counts as an answer too; whether it was the right one is for the behaviour to
    // check.
    EXPECT_TRUE(until([&] {
      return journal_has(view_line(view, "cancelled " + address)) ||
             journal_has_start(view_line(view, "NavigationCompleted " + address + " "));
    })) << standin_journal_text();
  }

  void wait_for_start(const std::string& start) {
    EXPECT_TRUE(until([&] { return journal_has_start(start); }))
        << "never seen: " << start << "\njournal:\n"
        << standin_journal_text();
  }

  // Declared first, so the folder is destroyed after everything that may use files in it.
  testing::TempFolder data_;
  std::unique_ptr<shell::win32::Win32Shell> shell_;
  std::optional<HandOutRecorder> recorder_;
  // Atomic, so that the handler may count on another thread than the one that reads it.
  std::atomic<int> bridge_calls_ = 0;
  std::map<std::string, int, std::less<>> views_;
  bool first_load_fails_ = false;
  int popup_ = -1;
  int download_view_ = -1;
  int selection_view_ = -1;
  int call_id_ = 0;
};

}  // namespace
}  // namespace verdanta::behaviour

int main(int argc, char** argv) {
  using namespace verdanta::behaviour;
  return run_window_behaviours(
      ShellKind::win32, [] { return std::make_unique<Win32ShellUnderTest>(); }, argc, argv);
}
