#pragma once

#include <string>

#include <webkit2/webkit2.h>

#include "backends/gtk/gtk_shell.hpp"

namespace verdanta::shell::gtk {

// Gives the top frame of the window's pages `window.verdantaBridge.invoke(command, args)`.
//
// The native handler lives in an isolated script world: WebKit tells a handler nothing about the
// frame that called it, so a handler in the page's world would answer any iframe, a foreign one
// included. Two user scripts, both injected into the top frame only, carry each call: the page
// part dispatches it as an event on the document, the isolated part posts it to the handler and
// sends the answer back the same way. Calls the view policy does not admit
// (window_rules::admits_bridge_call) are refused before they reach `handler`, which runs on the
// command runtime; every call is answered.
void install_command_bridge(WebKitUserContentManager* content, WebKitWebView* view,
                            std::string label, Shell& shell, const BridgeHandler& handler);

}  // namespace verdanta::shell::gtk
