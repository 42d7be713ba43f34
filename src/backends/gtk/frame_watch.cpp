#include "backends/gtk/frame_watch.hpp"

#include "backends/gtk/object_state.hpp"
#include "window_rules/page_origins.hpp"

namespace verdanta::shell::gtk {

namespace {

struct FrameWatch {
  std::optional<std::string> server_origin;
  bool foreign_frame_loaded = false;
};

const FrameWatch* watch_of(WebKitWebView* view) {
  return ObjectState<FrameWatch>::of(view);
}

// Every frame's document comes with a response decision before any of its script runs, so a
// foreign frame is known before it can ask for anything. Only watches: the decision itself is
// left to the handlers after it.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    return FALSE;
  }
  auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  if (webkit_response_policy_decision_is_main_frame_main_resource(response)) {
    return FALSE;
  }
  auto* watch = static_cast<FrameWatch*>(data);
  const char* uri =
      webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
  if (window_rules::is_foreign_frame(uri != nullptr ? uri : "", *watch->server_origin)) {
    watch->foreign_frame_loaded = true;
  }
  return FALSE;
}

// Frames load after the page that holds them has committed, so a new page starts clean.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) {
    static_cast<FrameWatch*>(data)->foreign_frame_loaded = false;
  }
}

}  // namespace

void watch_frames(WebKitWebView* view, std::optional<std::string> server_origin) {
  auto* watch = &ObjectState<FrameWatch>::attach(view, std::move(server_origin));
  if (watch->server_origin) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), watch);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), watch);
  }
}

std::optional<std::string> watched_server(WebKitWebView* view) {
  const auto* watch = watch_of(view);
  return watch != nullptr ? watch->server_origin : std::nullopt;
}

bool holds_foreign_frame(WebKitWebView* view) {
  const auto* watch = watch_of(view);
  return watch == nullptr || watch->foreign_frame_loaded;
}

std::optional<window_rules::ShownPage> shown_page(WebKitWebView* view) {
  const auto* watch = watch_of(view);
  if (watch == nullptr || !watch->server_origin) {
    return std::nullopt;
  }
  const char* uri = webkit_web_view_get_uri(view);
  return window_rules::ShownPage{.address = uri != nullptr ? uri : "",
                                 .foreign_frame_loaded = watch->foreign_frame_loaded};
}

bool server_document_acts(WebKitWebView* view) {
  const auto page = shown_page(view);
  return page && window_rules::is_server_document(*page, *watched_server(view));
}

}  // namespace verdanta::shell::gtk
