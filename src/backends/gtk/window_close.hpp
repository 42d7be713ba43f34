#pragma once

namespace verdanta::shell::gtk {

// A window the user closes (its close button, the window manager's close) goes also while a
// dialog over it holds it: GTK drops such a request while the dialog's modal grab is on, so the
// dialog is answered with a cancel first and the window closed once the grab has gone. Installs
// the handler of all GDK events; call once, after GTK is up.
void close_windows_over_their_dialogs();

}  // namespace verdanta::shell::gtk
