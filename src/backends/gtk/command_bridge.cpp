#include "backends/gtk/command_bridge.hpp"

#include <utility>

#include "backends/gtk/top_frame_scripts.hpp"
#include "shell/bridge_page_script.hpp"
#include "window_rules/view_policy.hpp"
#include "window_rules/view_sentences.hpp"

namespace verdanta::shell::gtk {
namespace {

constexpr const char* kWorld = "verdanta";
constexpr const char* kHandlerName = "verdanta";

// Isolated world: relays each call of the page's bridge to the native handler and its answer
// back. Calls and answers cross between the worlds as JSON text, which needs no cloning of
// objects across worlds.
constexpr const char* kRelayPart = R"JS((() => {
  const post = window.webkit.messageHandlers.verdanta;
  document.addEventListener('verdanta-bridge-call', (event) => {
    if (typeof event.detail !== 'string') return;
    let call;
    try { call = JSON.parse(event.detail); } catch { return; }
    const send = (answer) => document.dispatchEvent(new CustomEvent('verdanta-bridge-answer', {
      detail: JSON.stringify(Object.assign({ id: call.id }, answer)),
    }));
    post.postMessage(JSON.stringify({ command: call.command, args: call.args }))
      .then((text) => send(JSON.parse(text)), (error) => send({ error: String(error) }));
  });
})();)JS";

struct Endpoint {
  std::string label;
  WebKitWebView* view;  // owns the content manager, so it outlives every call it receives
  Shell* shell;
  BridgeHandler handler;
};

struct PendingAnswer {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  std::string envelope;
};

std::string envelope(const BridgeAnswer& answer) {
  return std::string(answer.ok ? R"({"ok":)" : R"({"error":)") + answer.value_json + "}";
}

gboolean send_answer(gpointer data) {
  auto* pending = static_cast<PendingAnswer*>(data);
  JSCValue* value = jsc_value_new_string(pending->context, pending->envelope.c_str());
  webkit_script_message_reply_return_value(pending->reply, value);
  g_object_unref(value);
  return G_SOURCE_REMOVE;
}

// Also when the loop ends before the answer went out: the page is gone with it.
void free_answer(gpointer data) {
  auto* pending = static_cast<PendingAnswer*>(data);
  webkit_script_message_reply_unref(pending->reply);
  g_object_unref(pending->context);
  delete pending;
}

// The scripts that carry calls are injected into the top frame only, so every call comes from
// the view's top document.
bool admits(const Endpoint& endpoint) {
  const char* uri = webkit_web_view_get_uri(endpoint.view);
  return window_rules::admits_bridge_call({.window_label = endpoint.label,
                                           .window_has_bridge = true,
                                           .top_frame = true,
                                           .document = uri != nullptr ? uri : ""});
}

gboolean on_call(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                 gpointer data) {
  auto* endpoint = static_cast<Endpoint*>(data);
  auto* pending = new PendingAnswer{webkit_script_message_reply_ref(reply),
                                    JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))),
                                    {}};
  if (!admits(*endpoint) || !jsc_value_is_string(message)) {
    pending->envelope = envelope({false, "\"" + std::string(window_rules::kBridgeRefusal) + "\""});
    send_answer(pending);
    free_answer(pending);
    return TRUE;
  }
  char* text = jsc_value_to_string(message);
  std::string call(text);
  g_free(text);
  endpoint->shell->spawn(
      [handler = endpoint->handler, label = endpoint->label, call = std::move(call), pending] {
        pending->envelope = envelope(handler(label, call));
        g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, send_answer, pending, free_answer);
      });
  return TRUE;
}

void free_endpoint(gpointer data, GClosure*) {
  delete static_cast<Endpoint*>(data);
}

}  // namespace

void install_command_bridge(WebKitUserContentManager* content, WebKitWebView* view,
                            std::string label, Shell& shell, const BridgeHandler& handler) {
  auto* endpoint = new Endpoint{std::move(label), view, &shell, handler};
  g_signal_connect_data(content, "script-message-with-reply-received::verdanta",
                        G_CALLBACK(on_call), endpoint, free_endpoint, GConnectFlags(0));
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandlerName,
                                                                         kWorld);
  add_top_frame_scripts(content, kWorld, kRelayPart,
                        bridge_page_script(BridgeTransport::document_events).c_str());
}

}  // namespace verdanta::shell::gtk
