#pragma once

#include <filesystem>
#include <string>

#include "shell/shell.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace verdanta::shell::gtk {

// Asks the user about what the server page in `view` requests, in a bar laid over the top of the
// page, which stays where it is, with "Erlauben" and "Blockieren"; `view` moves into an overlay
// in its place in `content`. The bar names the origin the decision is kept for. Decisions are kept
// in `decisions_file` and answer the page's later requests and queries; a button in `title_bar`
// lists them and resets them. Requests of another origin than `server_origin`, and kinds the bar
// does not know, are refused without asking. The sign-in sites the user allowed are listed and
// reset with them.
void attach_permission_bar(GtkHeaderBar* title_bar, GtkBox* content, WebKitWebView* view,
                           const std::string& server_origin,
                           const std::filesystem::path& decisions_file, SignInHooks sign_in = {});

// `popup_view`, a popup of the window of `window_view`, asks in a bar of its own over it, moved
// into an overlay in `content` alike, and the window's decisions answer it: a decision in either
// bar counts for both.
void attach_popup_permission_bar(WebKitWebView* window_view, GtkBox* content,
                                 WebKitWebView* popup_view);

// Lists the window's decisions and sign-in sites again, after a sign-in site was allowed in the
// bar of `view`, the window's own or a popup's.
void relist_site_decisions(WebKitWebView* view);

}  // namespace verdanta::shell::gtk
