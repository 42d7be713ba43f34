#include "backends/gtk/unread_badge.hpp"

#include <cstdlib>
#include <string_view>
#include <utility>

#include "backends/gtk/top_frame_scripts.hpp"
#include "shell/badge_page_script.hpp"
#include "url/url.hpp"
#include "window_rules/unread_count.hpp"

namespace verdanta::shell::gtk {
namespace {

constexpr const char* kWorld = "verdanta-badge";
constexpr const char* kHandlerName = "verdantaBadge";

// Isolated world, top frame only: the page cannot reach the handler itself, and the origin
// sent is the document's own, which the page's script cannot change. Popups share the window's
// scripts, so a document counts only once the window's own view has called it its own (from
// outside, in this world); a count told before that is held until then.
constexpr const char* kRelayPart = R"JS((() => {
  const post = window.webkit.messageHandlers.verdantaBadge;
  const tell = (detail) => post.postMessage(location.origin + ' ' + detail);
  let own = false;
  let held = null;
  window.verdantaBadgeOwn = () => {
    if (own) return;
    own = true;
    if (held !== null) tell(held);
    held = null;
  };
  document.addEventListener('verdanta-badge', (event) => {
    if (typeof event.detail !== 'string') return;
    if (own) tell(event.detail);
    else held = event.detail;
  });
})();)JS";

constexpr const char* kOwnDocument = "window.verdantaBadgeOwn && window.verdantaBadgeOwn();";

class UnreadBadge {
 public:
  UnreadBadge(WebKitUserContentManager* content, WebKitWebView* view, std::string origin,
              std::function<void(std::int64_t)> on_count)
      : content_(content),
        view_(view),
        origin_(std::move(origin)),
        on_count_(std::move(on_count)) {}

  void connect() {
    g_signal_connect(content_, "script-message-received::verdantaBadge", G_CALLBACK(on_message),
                     this);
    g_signal_connect(view_, "notify::title", G_CALLBACK(on_title), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view_, "destroy", G_CALLBACK(on_destroy), this);
  }

 private:
  static void on_destroy(GtkWidget*, gpointer self) {
    auto* badge = static_cast<UnreadBadge*>(self);
    g_signal_handlers_disconnect_by_data(badge->content_, badge);
    g_signal_handlers_disconnect_by_data(badge->view_, badge);
    delete badge;
  }

  // "<origin> <count>", from any top document that shares the content manager: the window's
  // own and its popups'.
  static void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
    auto* badge = static_cast<UnreadBadge*>(self);
    JSCValue* message = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(message)) {
      return;
    }
    char* text = jsc_value_to_string(message);
    const std::string_view said(text);
    const std::size_t space = said.rfind(' ');
    if (space != std::string_view::npos && said.substr(0, space) == badge->origin_) {
      const std::string count(said.substr(space + 1));
      char* end = nullptr;
      const double number = std::strtod(count.c_str(), &end);
      if (!count.empty() && end == count.c_str() + count.size()) {
        badge->unread_.badge = window_rules::clamp_unread(number);
        badge->tell();
      }
    }
    g_free(text);
  }

  // The relay is there once the document has been parsed far enough; both calls are cheap.
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event == WEBKIT_LOAD_COMMITTED || event == WEBKIT_LOAD_FINISHED) {
      webkit_web_view_evaluate_javascript(view, kOwnDocument, -1, kWorld, nullptr, nullptr, nullptr,
                                          nullptr);
    }
  }

  static void on_title(WebKitWebView* view, GParamSpec*, gpointer self) {
    auto* badge = static_cast<UnreadBadge*>(self);
    const char* title = webkit_web_view_get_title(view);
    const char* uri = webkit_web_view_get_uri(view);
    const auto address = url::parse(uri != nullptr ? uri : "");
    const bool own = address && address->origin() == badge->origin_;
    badge->unread_.title =
        own && title != nullptr ? window_rules::title_unread(title).value_or(0) : 0;
    badge->tell();
  }

  void tell() {
    if (unread_.shown() != shown_) {
      shown_ = unread_.shown();
      on_count_(shown_);
    }
  }

  WebKitUserContentManager* content_;  // owned by the view
  WebKitWebView* view_;
  std::string origin_;
  std::function<void(std::int64_t)> on_count_;
  window_rules::WindowUnread unread_;
  std::int64_t shown_ = 0;
};

}  // namespace

void attach_unread_badge(WebKitUserContentManager* content, WebKitWebView* view,
                         std::string server_origin, std::function<void(std::int64_t)> on_count) {
  (new UnreadBadge(content, view, std::move(server_origin), std::move(on_count)))->connect();
  webkit_user_content_manager_register_script_message_handler_in_world(content, kHandlerName,
                                                                       kWorld);
  // In the page's world, top frame only.
  add_top_frame_scripts(content, kWorld, kRelayPart,
                        badge_page_script(BridgeTransport::document_events).c_str());
}

}  // namespace verdanta::shell::gtk
