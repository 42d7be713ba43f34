#pragma once

#include <webkit2/webkit2.h>

#include "window_rules/page_dialogs.hpp"

namespace verdanta::shell::gtk {

// The user's own key, button and touch presses in `view`, watched from the first call on; a
// script of the page or of the program is none of them. Lives as long as the view.
window_rules::UserInput& user_input_of(WebKitWebView* view);

}  // namespace verdanta::shell::gtk
