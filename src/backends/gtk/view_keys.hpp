#pragma once

#include <filesystem>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace verdanta::shell::gtk {

// The keys of a browser window, for the one view of a server window: F5 and Ctrl+R reload,
// Ctrl+Shift+R past the cache, Alt+Left and Alt+Right go back and forward, Ctrl+plus, Ctrl+minus
// and Ctrl+0 zoom (remembered in `data_folder`, and shown in the window's title bar when not at
// the normal size), Ctrl+F opens a find bar that is packed into `content` right above the view,
// Ctrl+P prints, Ctrl+W closes the window and F11 switches it to the full screen and back. Ctrl+W,
// F11, Alt+Left and Alt+Right are the window's; every other key goes to the page first and acts
// only when the page does not take it. The window's menu bar gains a menu "Ansicht" with find,
// print and zoom. A bar offers to reload a page whose web process stops answering, and the
// reload keys then reload it at once.
void attach_view_keys(GtkWindow* window, GtkBox* content, WebKitWebView* view,
                      const std::filesystem::path& data_folder);

}  // namespace verdanta::shell::gtk
