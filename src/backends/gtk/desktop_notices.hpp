#pragma once

#include <functional>
#include <string>

#include <gtk/gtk.h>

#include "window_rules/desktop_notice.hpp"

namespace verdanta::shell::gtk {

// Names the program to the desktop's notification service: its notices come from the desktop
// entry `application_id`, with the icon of that name. Nothing talks to the session bus before the
// first notice.
void prepare_desktop_notices(const std::string& application_id);

// Shows `notice` as a desktop notification of the program, cut and escaped as the service is
// given it; a click on it raises the window of `source`, then runs `clicked`, and `closed` runs
// when the desktop closes it. It is withdrawn by `withdraw_desktop_notice` with the id it returns,
// or when `source` is destroyed. A notice that cannot be shown (no session bus, no service on
// it, a call it refuses) runs `closed` soon after, and the first failure is told on the error
// stream; the notices have a bus connection of their own, made again when it closes, and
// nothing that befalls it ends the program.
std::string send_desktop_notice(GtkWidget* source, const window_rules::DesktopNotice& notice,
                                std::function<void()> clicked, std::function<void()> closed = {});
void withdraw_desktop_notice(const std::string& id);

// Sends what is still to be withdrawn and drops the answers still to come; the shell is ending.
void end_desktop_notices();

}  // namespace verdanta::shell::gtk
