#pragma once

#include <webkit2/webkit2.h>

namespace verdanta::shell::gtk {

// Refuses, without a dialog, every HTTP authentication that `view` would ask its user for in
// its server's name without being the server's own (window_rules::may_ask_for_credentials):
// a frame of another origin, or anything in the selection window. The server's own requests
// and a proxy's keep the engine's dialog.
void attach_authentication_refusal(WebKitWebView* view);

}  // namespace verdanta::shell::gtk
