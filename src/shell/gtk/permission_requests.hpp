#pragma once

#include <webkit2/webkit2.h>

namespace verdanta::shell::gtk {

// Refuses every permission a page of `view` asks for (camera, microphone, location,
// notifications, pointer lock, clipboard, storage access, …) and answers every query about
// one with "denied", so that a page sees the same answer whether it asks or looks first.
void attach_permission_refusal(WebKitWebView* view);

}  // namespace verdanta::shell::gtk
