#include "backends/gtk/desktop_notices.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "backends/gtk/own_bus.hpp"

namespace verdanta::shell::gtk {

namespace {

constexpr auto kProgramName = "Verdanta";
constexpr auto kService = "org.freedesktop.Notifications";
constexpr auto kPath = "/org/freedesktop/Notifications";
constexpr auto kClickAction = "default";

// One notice from sending until it is withdrawn or the desktop closes it. The pending Notify call
// holds it too: the service's answer may come after the notice was withdrawn.
struct Notice {
  GtkWidget* source;
  gulong source_destroyed = 0;
  std::function<void()> clicked;
  std::function<void()> closed;
  guint32 service_id = 0;  // 0 until the service has answered
  bool withdrawn = false;
};

using Sent = std::map<std::string, std::shared_ptr<Notice>, std::less<>>;

struct Notices {
  std::string application_id;
  GDBusConnection* bus = nullptr;  // connected at the first notice, again after it closed
  bool tried = false;
  bool told_no_bus = false;
  bool told_failure = false;  // since the service last took a notice
  GCancellable* pending = nullptr;
  guint subscriptions[2] = {};
  unsigned long long last_number = 0;
  Sent sent;
};

Notices& notices() {
  static Notices all;
  return all;
}

void close_at_service(guint32 service_id) {
  if (notices().bus == nullptr) {
    return;  // the shell has gone
  }
  g_dbus_connection_call(notices().bus, kService, kPath, kService, "CloseNotification",
                         g_variant_new("(u)", service_id), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                         nullptr, nullptr, nullptr);
}

Sent::iterator find_by_service_id(guint32 service_id) {
  return std::ranges::find_if(notices().sent, [service_id](const auto& entry) {
    return entry.second->service_id == service_id;
  });
}

// Takes the notice out of the books; the service keeps showing it.
std::shared_ptr<Notice> forget(Sent::iterator found) {
  auto notice = std::move(found->second);
  notices().sent.erase(found);
  g_signal_handler_disconnect(notice->source, notice->source_destroyed);
  return notice;
}

// The notice is gone from the desktop, or never reached it: its sender is told.
void forget_closed(Sent::iterator found) {
  const auto notice = forget(found);
  if (notice->closed) {
    notice->closed();
  }
}

void on_service_signal(GDBusConnection*, const char*, const char*, const char*, const char* signal,
                       GVariant* parameters, gpointer) {
  const bool closed = g_str_equal(signal, "NotificationClosed");
  guint32 service_id = 0;
  const char* action = "";
  if (closed && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
    g_variant_get(parameters, "(uu)", &service_id, nullptr);
  } else if (!closed && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    g_variant_get(parameters, "(u&s)", &service_id, &action);
  }
  const auto found = find_by_service_id(service_id);
  if (service_id == 0 || found == notices().sent.end()) {
    return;
  }
  if (closed) {
    forget_closed(found);
    return;
  }
  if (!g_str_equal(action, kClickAction)) {
    return;
  }
  // Held: the click may withdraw the notice.
  const auto notice = found->second;
  GtkWidget* window = gtk_widget_get_toplevel(notice->source);
  if (GTK_IS_WINDOW(window)) {
    gtk_window_present(GTK_WINDOW(window));
  }
  if (notice->clicked) {
    notice->clicked();
  }
}

void unsubscribe(Notices& all) {
  for (guint& subscription : all.subscriptions) {
    g_dbus_connection_signal_unsubscribe(all.bus, subscription);
    subscription = 0;
  }
}

// The bus dropped the connection (a message it would not take, a bus that went away): the next
// notice connects again. The notices still shown keep their ids at the service.
void on_bus_closed(GDBusConnection*, gboolean, GError*, gpointer) {
  auto& all = notices();
  std::fprintf(stderr, "Die Verbindung zum Benachrichtigungsdienst wurde getrennt.\n");
  unsubscribe(all);
  g_signal_handlers_disconnect_by_func(all.bus, reinterpret_cast<gpointer>(on_bus_closed), nullptr);
  g_clear_object(&all.bus);
  all.tried = false;
}

GDBusConnection* session_bus() {
  auto& all = notices();
  if (all.tried || all.application_id.empty()) {
    return all.bus;
  }
  all.tried = true;
  all.bus = connect_own_bus(G_BUS_TYPE_SESSION);
  if (all.bus == nullptr) {
    if (!all.told_no_bus) {
      all.told_no_bus = true;
      std::fprintf(stderr,
                   "Benachrichtigungen können nicht gezeigt werden: Es gibt keinen "
                   "Sitzungsbus.\n");
    }
    return nullptr;
  }
  g_signal_connect(all.bus, "closed", G_CALLBACK(on_bus_closed), nullptr);
  if (all.pending == nullptr) {
    all.pending = g_cancellable_new();
  }
  const char* signals[] = {"ActionInvoked", "NotificationClosed"};
  for (int i = 0; i < 2; ++i) {
    all.subscriptions[i] = g_dbus_connection_signal_subscribe(
        all.bus, kService, kService, signals[i], kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        on_service_signal, nullptr, nullptr);
  }
  return all.bus;
}

void on_notify_answer(GObject* bus, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<std::shared_ptr<Notice>> held(static_cast<std::shared_ptr<Notice>*>(data));
  GError* error = nullptr;
  GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (answer == nullptr) {
    // Never shown (the shell ending aside, whose answers are dropped): nothing to keep, and
    // the sender learns it is gone.
    const bool ending = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (!ending && !notices().told_failure) {
      notices().told_failure = true;
      g_dbus_error_strip_remote_error(error);
      std::fprintf(stderr,
                   "Benachrichtigungen können nicht gezeigt werden: Der "
                   "Benachrichtigungsdienst nimmt sie nicht an (%s).\n",
                   error->message);
    }
    g_error_free(error);
    const auto found = std::ranges::find_if(
        notices().sent, [&held](const auto& entry) { return entry.second == *held; });
    if (!ending && found != notices().sent.end()) {
      forget_closed(found);
    }
    return;
  }
  notices().told_failure = false;
  Notice& notice = **held;
  g_variant_get(answer, "(u)", &notice.service_id);
  g_variant_unref(answer);
  if (notice.withdrawn) {
    close_at_service(notice.service_id);
  }
}

}  // namespace

void prepare_desktop_notices(const std::string& application_id) {
  notices().application_id = application_id;
}

std::string send_desktop_notice(GtkWidget* source, const window_rules::DesktopNotice& notice,
                                std::function<void()> clicked, std::function<void()> closed) {
  auto& all = notices();
  const std::string id = "notice-" + std::to_string(++all.last_number);
  auto sent = std::make_shared<Notice>(Notice{source, 0, std::move(clicked), std::move(closed)});
  if (GDBusConnection* bus = session_bus()) {
    const char* actions[] = {kClickAction, "", nullptr};
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                          g_variant_new_string(all.application_id.c_str()));
    const auto told = window_rules::notice_for_service(notice);
    g_dbus_connection_call(
        bus, kService, kPath, kService, "Notify",
        g_variant_new("(susss^asa{sv}i)", kProgramName, 0U, all.application_id.c_str(),
                      told.title.c_str(), told.body.c_str(), actions, &hints, -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, all.pending, on_notify_answer,
        new std::shared_ptr<Notice>(sent));
  } else {
    // Nowhere to show it: closed as a failed call would be, once the sender has it sent.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        +[](gpointer data) {
          const auto found = notices().sent.find(*static_cast<std::string*>(data));
          if (found != notices().sent.end()) {
            forget_closed(found);
          }
          return G_SOURCE_REMOVE;
        },
        new std::string(id), [](gpointer data) { delete static_cast<std::string*>(data); });
  }

  // The id lives in the map as long as the handler that names it.
  sent->source_destroyed = g_signal_connect_data(
      source, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
        withdraw_desktop_notice(*static_cast<std::string*>(data));
      }),
      new std::string(id), [](gpointer data, GClosure*) { delete static_cast<std::string*>(data); },
      GConnectFlags(0));
  all.sent.emplace(id, std::move(sent));
  return id;
}

void withdraw_desktop_notice(const std::string& id) {
  auto& all = notices();
  const auto found = all.sent.find(id);
  if (found == all.sent.end()) {
    return;
  }
  const auto notice = forget(found);
  notice->withdrawn = true;
  if (notice->service_id != 0) {
    close_at_service(notice->service_id);
  }
}

void end_desktop_notices() {
  auto& all = notices();
  if (all.bus == nullptr) {
    return;
  }
  g_cancellable_cancel(all.pending);
  g_clear_object(&all.pending);
  unsubscribe(all);
  // The windows are gone; what they withdrew is still to be sent.
  g_dbus_connection_flush_sync(all.bus, nullptr, nullptr);
  g_signal_handlers_disconnect_by_func(all.bus, reinterpret_cast<gpointer>(on_bus_closed), nullptr);
  g_clear_object(&all.bus);
}

}  // namespace verdanta::shell::gtk
