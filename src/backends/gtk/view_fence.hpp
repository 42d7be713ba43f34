#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <webkit2/webkit2.h>

#include "shell/shell.hpp"

namespace verdanta::shell::gtk {

// What a window's views are held to: its navigation and new-window hooks. One per window,
// shared by the window's own view and by each popup it opens. UI thread only.
struct FenceRules {
  WindowHooks hooks;
};

// How a view came to be.
enum class ViewStart {
  window,         // a window's own view
  popup_by_page,  // a popup the page opened on its own
  popup_by_user,  // a popup opened by the user's click or key
};

// Makes the window of a popup that `opener` asks for and returns the popup's view, already set
// up like every view of its window. Empty: the view opens no popups at all.
using PopupHost = std::function<WebKitWebView*(WebKitWebView* opener, ViewStart start)>;

// Holds one web view to its window's rules for as long as the view lives: top-level navigations
// and new windows go through the hooks. A failed load it refuses ends at the fence. Any view
// can carry one: a window's own view and every popup's. A popup whose first page is refused
// closes, since it has nothing to show.
void attach_view_fence(WebKitWebView* view, ViewStart start, std::shared_ptr<FenceRules> rules,
                       PopupHost popups);

// The one place where a view that shows server content is set up: the server window's own view
// and the view of every popup opened from it.
void set_up_server_view(WebKitWebView* view, ViewStart start, std::shared_ptr<FenceRules> rules,
                        PopupHost popups);

}  // namespace verdanta::shell::gtk
