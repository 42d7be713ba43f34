#pragma once

#include <functional>
#include <optional>
#include <string>

#include <gtk/gtk.h>

#include "window_rules/http_login.hpp"

namespace verdanta::shell::gtk {

struct LoginAnswer {
  std::string user;
  std::string password;
  bool keep = false;  // the user ticked the box for the desktop's password store
};

// The login dialog over `window`, modal to it only: who asks, the server's own words quoted,
// user name and password, and the box that keeps the login for the profile. Its buttons take
// no click for a moment after it appears. `answered` runs once, with the login or with nothing
// for a cancel; also when the dialog is closed by close_login_dialog() or with its window.
GtkWidget* show_login_dialog(GtkWindow* window, const window_rules::LoginDialogText& text,
                             std::function<void(std::optional<LoginAnswer>)> answered);

// Closes the dialog as a cancel, for a request the engine gave up itself.
void close_login_dialog(GtkWidget* dialog);

}  // namespace verdanta::shell::gtk
