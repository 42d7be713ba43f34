#pragma once

#include <memory>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "backends/gtk/reconnect_signals.hpp"

namespace verdanta::shell::gtk {

struct OfflineRule;

// A server window whose view shows the offline page loads `start_address` (its server's start
// page, where the page's own retry leads) once when the system says the server may answer
// again, and when the window is focused after a minute on the offline page. A view on any other
// page is never reloaded by this. Lives as long as the view.
void attach_offline_retry(GtkWindow* window, WebKitWebView* view, std::shared_ptr<OfflineRule> rule,
                          std::string start_address, ReconnectSignals& signals);

}  // namespace verdanta::shell::gtk
