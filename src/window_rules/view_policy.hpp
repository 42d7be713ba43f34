#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/shell.hpp"
#include "window_rules/download_source.hpp"
#include "window_rules/page_origins.hpp"
#include "window_rules/site_permissions.hpp"

namespace verdanta::window_rules {

// What a view may do, decided once for every backend; the backends carry the answers out.

// The server a window belongs to: a server window starts at its server, and the selection
// window, with the bridge, has none.
std::optional<std::string> server_origin_of(const shell::WindowSettings& settings);

enum class PermissionAnswer { allow, deny, ask };

// Who asks for a permission, as far as the engine tells.
struct PermissionAsker {
  std::string_view page;  // the address of the view's top document
  // The address or origin of the asking document, where the engine names it.
  std::optional<std::string_view> asking_document;
  // A frame of another origin has loaded into the page since it was shown. Where the engine does
  // not name the asking frame, any of the page's frames may be the one that asks, so the backend
  // watches the frames and says so; where it names the frame, its origin is enough.
  bool page_has_foreign_frame = false;
};

// How a window answers a request for `kinds` (all of them together, as camera and microphone
// come; none for a kind no window grants). A window without a server (the selection window)
// denies everything. A server window answers only for its own top document (never an
// about:blank popup) and for an asking document of its own origin, and denies while a foreign
// frame is in the page. Then the user's decisions for its server answer, and the user is asked
// about the rest.
PermissionAnswer permission_answer(const std::optional<std::string>& server_origin,
                                   const PermissionAsker& asker, std::span<const Permission> kinds,
                                   const SiteDecisions& decisions);
PermissionAnswer permission_answer(const std::optional<std::string>& server_origin,
                                   const PermissionAsker& asker,
                                   std::optional<Permission> permission,
                                   const SiteDecisions& decisions);

// What the decisions alone say about `kinds` once the request is the server's: denied when one
// is blocked (or there is none), allowed when all are allowed, asked otherwise. Also after the user
// has answered an earlier request, for those still waiting.
PermissionAnswer decided_answer(std::span<const Permission> kinds, const SiteDecisions& decisions);

// A call that reaches a window's command bridge, as far as the engine tells.
struct BridgeCaller {
  std::string_view window_label;
  bool window_has_bridge = false;
  bool top_frame = false;     // the call comes from the window's top document
  std::string_view document;  // the address of the calling document
};

// Whether a window shows one of the selection window's own pages: it is the selection window,
// and `address` lies on the asset origin (scheme and host).
bool shows_selection_page(std::string_view window_label, std::string_view address);

// Whether the bridge passes a call on to the commands: only the selection window carries it,
// and only its top document on the asset origin (scheme and host) may call. Every other call is
// answered with `kBridgeRefusal` (view_sentences.hpp) before any command runs.
bool admits_bridge_call(const BridgeCaller& caller);

// Whether a download may go on to the user's question: only in a window with a server, and only
// when a page of that server started it (is_started_by_server). Where the engine tells nothing
// of the request beyond its address, `start` carries what the backend has seen of the page: a
// download is then the server's only while its own document is shown without a foreign frame.
bool admits_download(const std::optional<std::string>& server_origin, const DownloadStart& start);

// Whether a window opens popups at all: the window with the bridge opens none, since its bridge
// would reach every popup. The others ask their new-window hook (ServerWindowFence) about each.
bool opens_popups(bool window_has_bridge);

// What a window's new-window hook is asked about a popup that a page of the window asks for at
// `address`. `opener_page` is what the backend has seen of the asking view's page (nothing
// where it cannot tell); only a page that is the server's own document (is_server_document) may
// open an about:blank popup, which shows what its opener writes into it.
shell::Navigation popup_navigation(std::string address, bool user_gesture,
                                   const std::optional<ShownPage>& opener_page,
                                   const std::optional<std::string>& server_origin);

}  // namespace verdanta::window_rules
