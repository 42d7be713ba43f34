#pragma once

#include <functional>
#include <vector>

#include <webkit2/webkit2.h>

#include "window_rules/site_permissions.hpp"

namespace verdanta::shell::gtk {

// What a window that asks its user brings to the answers for its view: the decisions kept for
// its server, and the question to the user about kinds they leave open.
struct PermissionAnswers {
  std::function<const window_rules::SiteDecisions&()> decisions;
  std::function<void(WebKitPermissionRequest*, std::vector<window_rules::Permission>)> ask;
};

// Decides every permission a page of `view` asks for (camera, microphone, location,
// notifications, pointer lock, clipboard, storage access, …) and every query about one, by the
// view policy (window_rules::permission_answer) with what the frame watch has seen
// (frame_watch.hpp): the engine does not say which frame asks. Until the view's window answers
// with `answer_permissions_with`, each request is refused and each query answered "denied", so
// that a page sees the same answer whether it asks or looks first; and no notification of the
// page goes out unless the server's own document acts. Attach before the handlers that show
// notifications.
void attach_permission_refusal(WebKitWebView* view);

// From now on `answers`, which the view owns, decide for `view`.
void answer_permissions_with(WebKitWebView* view, PermissionAnswers answers);

}  // namespace verdanta::shell::gtk
