/*
 * Turns the notifications a view's page asks for into desktop notices, at a limited rate.
 * Attaching a window view makes one sender, held by the view's state and its signal handler; a
 * popup's handler shares it, so both draw on the same rate. The handler asks the rate first, then
 * builds and sends the notice and ties its click and close to the page's notification. A window
 * view must be attached before its popups.
 */
#include "backends/gtk/web_notifications.hpp"

#include <cstdio>
#include <memory>

#include "backends/gtk/desktop_notices.hpp"
#include "backends/gtk/object_state.hpp"

namespace verdanta::shell::gtk {

namespace {

// The notices of one window and its popups.
struct Sender {
  std::string server_origin;
  std::function<std::string(std::string_view)> notice_title;
  window_rules::NoticeRate rate;
};

using HeldSender = std::shared_ptr<Sender>;

// Whether the rate lets the notice through; a flood is reported once, not notice by notice.
bool admitted(Sender& sender) {
  switch (sender.rate.admit(window_rules::NoticeRate::Clock::now())) {
    case window_rules::NoticeRate::Verdict::send:
      return true;
    case window_rules::NoticeRate::Verdict::drop_and_report:
      std::fprintf(stderr,
                   "Benachrichtigungen von %s werden verworfen: Die Seite sendet mehr, als "
                   "gezeigt werden.\n",
                   sender.server_origin.c_str());
      return false;
    case window_rules::NoticeRate::Verdict::drop:
      return false;
  }
  return false;
}

gboolean on_show(WebKitWebView* view, WebKitNotification* notification, gpointer data) {
  Sender& sender = **static_cast<HeldSender*>(data);
  if (!admitted(sender)) {
    // Closed, so that the engine lets go of it and the page learns it is gone.
    webkit_notification_close(notification);
    // TRUE for a dropped notice too, or the engine's default handler would go on to show it.
    return TRUE;
  }
  const char* title = webkit_notification_get_title(notification);
  const char* body = webkit_notification_get_body(notification);
  auto notice = window_rules::page_notice(sender.server_origin, title != nullptr ? title : "",
                                          body != nullptr ? body : "");
  // Gets the title page_notice built, not the page's own; calling an empty function would throw.
  if (sender.notice_title) {
    notice.title = sender.notice_title(notice.title);
  }
  // The signal only lends the notification; this reference is the one the shared pointer below
  // releases.
  g_object_ref(notification);
  // The notice's handlers live as long as the notice; they hold the notification.
  const std::shared_ptr<WebKitNotification> held(notification, g_object_unref);
  const auto id = send_desktop_notice(
      GTK_WIDGET(view), notice, [held] { webkit_notification_clicked(held.get()); },
      [held] { webkit_notification_close(held.get()); });
  // Connected after sending, since the id is known only then; the handler owns a heap copy, freed
  // with its closure.
  g_signal_connect_data(
      notification, "closed", G_CALLBACK(+[](WebKitNotification*, gpointer notice_id) {
        withdraw_desktop_notice(*static_cast<std::string*>(notice_id));
      }),
      new std::string(id),
      [](gpointer notice_id, GClosure*) { delete static_cast<std::string*>(notice_id); },
      GConnectFlags(0));
  return TRUE;
}

void connect_sender(WebKitWebView* view, HeldSender sender) {
  g_signal_connect_data(
      view, "show-notification", G_CALLBACK(on_show), new HeldSender(std::move(sender)),
      [](gpointer data, GClosure*) { delete static_cast<HeldSender*>(data); }, GConnectFlags(0));
}

}  // namespace

void attach_web_notifications(WebKitWebView* view, std::string server_origin,
                              std::function<std::string(std::string_view)> notice_title) {
  auto sender =
      std::make_shared<Sender>(Sender{std::move(server_origin), std::move(notice_title), {}});
  // Stores a copy first: the next line moves from the pointer and leaves it empty.
  ObjectState<HeldSender>::attach(view, sender);
  connect_sender(view, std::move(sender));
}

void attach_popup_web_notifications(WebKitWebView* window_view, WebKitWebView* popup_view) {
  // Without a sender on the window's view, the popup gets no handler here.
  if (auto* sender = ObjectState<HeldSender>::of(window_view)) {
    connect_sender(popup_view, *sender);
  }
}

}  // namespace verdanta::shell::gtk
