#include "backends/gtk/web_notifications.hpp"

#include <memory>

#include "backends/gtk/desktop_notices.hpp"

namespace verdanta::shell::gtk {

namespace {

using NoticeTitle = std::function<std::string(std::string_view)>;

gboolean on_show(WebKitWebView* view, WebKitNotification* notification, gpointer data) {
  const auto& notice_title = *static_cast<NoticeTitle*>(data);
  const char* title = webkit_notification_get_title(notification);
  const char* body = webkit_notification_get_body(notification);
  const std::string page_title = title != nullptr ? title : "";
  window_rules::DesktopNotice notice{notice_title ? notice_title(page_title) : page_title,
                                     body != nullptr ? body : ""};
  g_object_ref(notification);
  const auto id = send_desktop_notice(
      GTK_WIDGET(view), notice,
      // The notice's click handler lives as long as the notice; it holds the notification.
      [held = std::shared_ptr<WebKitNotification>(notification, g_object_unref)] {
        webkit_notification_clicked(held.get());
      });
  g_signal_connect_data(
      notification, "closed", G_CALLBACK(+[](WebKitNotification*, gpointer notice_id) {
        withdraw_desktop_notice(*static_cast<std::string*>(notice_id));
      }),
      new std::string(id),
      [](gpointer notice_id, GClosure*) { delete static_cast<std::string*>(notice_id); },
      GConnectFlags(0));
  return TRUE;
}

}  // namespace

void attach_web_notifications(WebKitWebView* view, NoticeTitle notice_title) {
  g_signal_connect_data(
      view, "show-notification", G_CALLBACK(on_show), new NoticeTitle(std::move(notice_title)),
      [](gpointer data, GClosure*) { delete static_cast<NoticeTitle*>(data); }, GConnectFlags(0));
}

}  // namespace verdanta::shell::gtk
