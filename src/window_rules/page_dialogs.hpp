#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace verdanta::window_rules {

// What a page may raise over its window, decided the same way by every backend. Everything here
// lives on the UI thread.

using Clock = std::function<std::chrono::steady_clock::time_point()>;

// How long the user's own key or button press in a view counts as the reason for a dialog the
// page then asks for: the engine's own time for a user activation.
inline constexpr std::chrono::milliseconds kUserInputCounts{5000};
// How long a dialog that a page caused takes no key or click after it appears, so that typing
// meant for the page never answers it.
inline constexpr std::chrono::milliseconds kPageDialogQuiet{1000};
// How long a bar (permissions, sign-in) takes no click after it appears, so that a click aimed
// at the page below never answers it.
inline constexpr std::chrono::milliseconds kBarQuiet{750};

// The user's own input in one view. One press answers one dialog of the page: a page that asks
// again needs the user's next press.
class UserInput {
 public:
  explicit UserInput(Clock now = std::chrono::steady_clock::now) : now_(std::move(now)) {}

  // The user pressed a key or a button in the view.
  void noted();
  // True within kUserInputCounts of the last press that no dialog has used yet.
  bool is_recent() const;
  // True, and the press used, when it is recent.
  bool take();

 private:
  Clock now_;
  std::optional<std::chrono::steady_clock::time_point> last_;
  bool used_ = false;
};

// The print dialog of one window: at most one at a time; a page's request only on the user's
// press (which it uses up, so that after a cancel the page needs a fresh one); the user's own
// print key or menu whenever no dialog is open.
class PrintGate {
 public:
  explicit PrintGate(UserInput& input) : input_(input) {}

  // True when the dialog may open now; it then counts as open until closed().
  bool page_may_print();
  bool user_may_print();
  void closed() { open_ = false; }

 private:
  UserInput& input_;
  bool open_ = false;
};

// The save dialogs of one window: a download the page starts gets one only on the user's
// press, and one at a time; the others the user started wait in turn, in the order they came.
class SaveDialogTurns {
 public:
  // A download of the window starts from the view with `input`: true, and the press used, when
  // the user started it; else it gets no dialog, and an entry in the list says why.
  static bool user_started(UserInput& input) { return input.take(); }

  // A download the user started is ready for its dialog: true when the dialog opens now, else
  // it waits until those before it are answered.
  bool ready();
  // The open dialog was answered or went with its download. True when the next waiting
  // download's dialog opens now.
  bool answered();
  std::size_t waiting() const { return waiting_; }

 private:
  bool open_ = false;
  std::size_t waiting_ = 0;
};

// The sentence in the downloads list for a download that got no save dialog since the user
// did not start it.
std::string unasked_download_text();

// A bar or dialog that takes no click for a while after it appears.
class QuietStart {
 public:
  QuietStart(std::chrono::milliseconds quiet, Clock now = std::chrono::steady_clock::now)
      : quiet_(quiet), now_(std::move(now)) {}

  // It appears now, or shows something new: the quiet time starts again.
  void appeared() { since_ = now_(); }
  // True while a click must not count.
  bool is_quiet() const;
  // How long it stays quiet from now; zero once it is over.
  std::chrono::milliseconds remaining() const;

 private:
  std::chrono::milliseconds quiet_;
  Clock now_;
  std::optional<std::chrono::steady_clock::time_point> since_;
};

}  // namespace verdanta::window_rules
