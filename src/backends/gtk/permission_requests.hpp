#pragma once

#include <functional>

#include <webkit2/webkit2.h>

namespace verdanta::shell::gtk {

// How a window that asks its user answers the permission requests and queries of its view.
struct PermissionAnswers {
  std::function<void(WebKitPermissionRequest*)> request;
  std::function<WebKitPermissionState(WebKitPermissionStateQuery*)> query;
};

// Decides every permission a page of `view` asks for (camera, microphone, location,
// notifications, pointer lock, clipboard, storage access, …) and every query about one. Unless
// the view's window answers with `answer_permissions_with` and the server's own document acts
// (frame_watch.hpp), each request is refused and each query answered "denied", so that a page
// sees the same answer whether it asks or looks first; and no notification of the page goes
// out. Attach before the handlers that show notifications.
void attach_permission_refusal(WebKitWebView* view);

// From now on `answers`, which the view owns, decide for `view`.
void answer_permissions_with(WebKitWebView* view, PermissionAnswers answers);

}  // namespace verdanta::shell::gtk
