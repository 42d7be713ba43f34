#include "window_rules/page_dialogs.hpp"

namespace verdanta::window_rules {

void UserInput::noted() {
  last_ = now_();
  used_ = false;
}

bool UserInput::is_recent() const {
  return last_ && !used_ && now_() - *last_ <= kUserInputCounts;
}

bool UserInput::take() {
  if (!is_recent()) {
    return false;
  }
  used_ = true;
  return true;
}

bool PrintGate::page_may_print() {
  // A request while a dialog is open uses no press: it was not the user's.
  if (open_ || !input_.take()) {
    return false;
  }
  open_ = true;
  return true;
}

bool PrintGate::user_may_print() {
  if (open_) {
    return false;
  }
  // The key that asked for it reached the page first and counted as a press there; it is spent
  // on the user's own dialog, so that the page cannot print on it afterwards.
  input_.take();
  open_ = true;
  return true;
}

bool SaveDialogTurns::ready() {
  if (open_) {
    ++waiting_;
    return false;
  }
  open_ = true;
  return true;
}

bool SaveDialogTurns::answered() {
  if (waiting_ == 0) {
    open_ = false;
    return false;
  }
  --waiting_;
  return true;
}

std::string unasked_download_text() {
  return "Nicht gespeichert: Der Download begann ohne deinen Klick.";
}

bool QuietStart::is_quiet() const {
  return since_ && now_() - *since_ < quiet_;
}

std::chrono::milliseconds QuietStart::remaining() const {
  if (!is_quiet()) {
    return std::chrono::milliseconds(0);
  }
  // Rounded up: a timer that fires after the remaining time finds the quiet over.
  return std::chrono::ceil<std::chrono::milliseconds>(*since_ + quiet_ - now_());
}

}  // namespace verdanta::window_rules
