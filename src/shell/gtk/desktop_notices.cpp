#include "shell/gtk/desktop_notices.hpp"

#include <cstdio>
#include <map>

namespace verdanta::shell::gtk {

namespace {

constexpr auto kClickAction = "notice-clicked";

struct Sent {
  GtkWidget* source;
  gulong source_destroyed;
  std::function<void()> clicked;
};

struct Notices {
  std::string application_id;
  GApplication* application = nullptr;  // made at the first notice
  bool tried = false;
  unsigned long long last_number = 0;
  std::map<std::string, Sent, std::less<>> sent;
};

Notices& notices() {
  static Notices all;
  return all;
}

void on_click(GSimpleAction*, GVariant* parameter, gpointer) {
  auto& all = notices();
  const auto found = all.sent.find(g_variant_get_string(parameter, nullptr));
  if (found == all.sent.end()) {
    return;
  }
  GtkWidget* window = gtk_widget_get_toplevel(found->second.source);
  if (GTK_IS_WINDOW(window)) {
    gtk_window_present(GTK_WINDOW(window));
  }
  // A copy: the click may withdraw the notice.
  const auto clicked = found->second.clicked;
  if (clicked) {
    clicked();
  }
}

GApplication* registered_application(GApplicationFlags flags) {
  auto& all = notices();
  GApplication* application = g_application_new(all.application_id.c_str(), flags);
  GSimpleAction* click = g_simple_action_new(kClickAction, G_VARIANT_TYPE_STRING);
  g_signal_connect(click, "activate", G_CALLBACK(on_click), nullptr);
  g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(click));
  g_object_unref(click);
  GError* error = nullptr;
  if (!g_application_register(application, nullptr, &error)) {
    std::fprintf(stderr, "Benachrichtigungen können nicht gezeigt werden: %s\n", error->message);
    g_error_free(error);
    g_object_unref(application);
    return nullptr;
  }
  // Without a session bus the application registers all the same, but has nobody to tell.
  if (g_application_get_dbus_connection(application) == nullptr) {
    std::fprintf(stderr,
                 "Benachrichtigungen können nicht gezeigt werden: Es gibt keinen "
                 "Sitzungsbus.\n");
    g_object_unref(application);
    return nullptr;
  }
  return application;
}

// The desktop hands clicks to the program that owns the application id on the session bus; the
// single-instance lock makes that this process. If another process of the same id holds the
// name on this bus after all, the notices still go out, and their clicks come back through the
// notification service's own signal.
GApplication* application() {
  auto& all = notices();
  if (all.tried || all.application_id.empty()) {
    return all.application;
  }
  all.tried = true;
  all.application = registered_application(G_APPLICATION_DEFAULT_FLAGS);
  if (all.application != nullptr && g_application_get_is_remote(all.application)) {
    g_clear_object(&all.application);
    all.application = registered_application(G_APPLICATION_NON_UNIQUE);
  }
  return all.application;
}

}  // namespace

void prepare_desktop_notices(const std::string& application_id) {
  notices().application_id = application_id;
}

std::string send_desktop_notice(GtkWidget* source, const windows::DesktopNotice& notice,
                                std::function<void()> clicked) {
  auto& all = notices();
  const std::string id = "notice-" + std::to_string(++all.last_number);
  GApplication* app = application();
  if (app == nullptr) {
    return id;
  }
  GNotification* shown = g_notification_new(notice.title.c_str());
  g_notification_set_body(shown, notice.body.c_str());
  GIcon* icon = g_themed_icon_new(all.application_id.c_str());
  g_notification_set_icon(shown, icon);
  g_object_unref(icon);
  g_notification_set_default_action_and_target(shown, (std::string("app.") + kClickAction).c_str(),
                                               "s", id.c_str());
  g_application_send_notification(app, id.c_str(), shown);
  g_object_unref(shown);

  // The id lives in the map as long as the handler that names it.
  const gulong destroyed = g_signal_connect_data(
      source, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
        withdraw_desktop_notice(*static_cast<std::string*>(data));
      }),
      new std::string(id), [](gpointer data, GClosure*) { delete static_cast<std::string*>(data); },
      GConnectFlags(0));
  all.sent.emplace(id, Sent{source, destroyed, std::move(clicked)});
  return id;
}

void withdraw_desktop_notice(const std::string& id) {
  auto& all = notices();
  const auto found = all.sent.find(id);
  if (found == all.sent.end()) {
    return;
  }
  const Sent gone = std::move(found->second);
  all.sent.erase(found);
  g_application_withdraw_notification(all.application, id.c_str());
  g_signal_handler_disconnect(gone.source, gone.source_destroyed);
}

}  // namespace verdanta::shell::gtk
