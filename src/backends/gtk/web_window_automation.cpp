#include "backends/gtk/web_window_private.hpp"
#include "base/config.hpp"

namespace verdanta::shell::gtk {
namespace {

struct Lookup {
  std::function<WebKitWebView*()> view;
};

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<Lookup*>(data)->view();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto& self = *static_cast<WebWindowPrivate*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, config::kProgramName);
  webkit_application_info_set_version(info, config::kVersionMajor, config::kVersionMinor,
                                      config::kVersionPatch);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect_data(
      session, "create-web-view", G_CALLBACK(on_create_web_view),
      new Lookup{self.environment.automation_view},
      [](gpointer lookup, GClosure*) { delete static_cast<Lookup*>(lookup); }, GConnectFlags(0));
}

}  // namespace

void allow_automation(WebWindowPrivate& self, WebKitWebContext* context) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &self);
}

void end_automation(WebWindowPrivate& self, WebKitWebContext* context) {
  g_signal_handlers_disconnect_by_data(context, &self);
}

}  // namespace verdanta::shell::gtk
