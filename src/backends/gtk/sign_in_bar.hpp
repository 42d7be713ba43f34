#pragma once

#include <functional>
#include <string>

#include <webkit2/webkit2.h>

namespace verdanta::shell::gtk {

// Lays the sign-in question over the top of the page of `view`, in the overlay that the
// permission bar put around it: "Dieser Server möchte dich bei „<host>“ anmelden." with "Hier
// anmelden" and "Ablehnen". Nothing for a view without that overlay.
void attach_sign_in_bar(WebKitWebView* view);

// Asks in the bar of `view` whether the window may go to `address`; `allowed` runs on "Hier
// anmelden", nothing on "Ablehnen" or once the view shows another page. The buttons take no click
// for a moment after they appear. False when the view has no bar.
bool ask_for_sign_in_site(WebKitWebView* view, const std::string& address,
                          std::function<void()> allowed);

}  // namespace verdanta::shell::gtk
