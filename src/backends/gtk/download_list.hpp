#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace verdanta::shell::gtk {

// A downloads button in `title_bar` that appears with the first download of `view` the user
// has placed. Its popover lists each one with its name, a progress bar and its size,
// "Abbrechen" while it runs, "Öffnen" and "Im Ordner zeigen" once it is complete, and why when
// it failed. A new download opens the popover, without taking the keys from the page. A download
// that ends, unless the user cancelled it here, sends a desktop notice titled by `notice_title`,
// whose click shows the list.
void attach_download_list(GtkHeaderBar* title_bar, WebKitWebView* view,
                          std::function<std::string(std::string_view)> notice_title);

// Lists the downloads of `view`, a popup, in the list of `window_view`'s window.
void list_downloads_of(WebKitWebView* window_view, WebKitWebView* view);

// The downloads listed for `view`'s window that still run.
std::size_t running_downloads(WebKitWebView* view);
// Cancels them, as "Abbrechen" in the list does: without a notice.
void cancel_downloads(WebKitWebView* view);
// Runs `then` once none of them runs any more and the desktop shows none of their notices; at
// once when that is so already.
void after_downloads(WebKitWebView* view, std::function<void()> then);

}  // namespace verdanta::shell::gtk
