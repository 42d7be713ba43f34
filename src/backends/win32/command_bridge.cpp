#include "backends/win32/view_parts.hpp"

#include <memory>

#include "backends/win32/com_callback.hpp"
#include "platform/windows/wide_text.hpp"
#include "shell/bridge_page_script.hpp"
#include "window_rules/view_policy.hpp"
#include "window_rules/view_sentences.hpp"

namespace verdanta::shell::win32 {
namespace {

using ContentLoading = ComCallback<ICoreWebView2ContentLoadingEventHandler,
                                   IID_ICoreWebView2ContentLoadingEventHandler, ICoreWebView2*,
                                   ICoreWebView2ContentLoadingEventArgs*>;
using MessageReceived = ComCallback<ICoreWebView2WebMessageReceivedEventHandler,
                                    IID_ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                                    ICoreWebView2WebMessageReceivedEventArgs*>;

void answer_call(ICoreWebView2* view, std::uint64_t id, const BridgeAnswer& answer) {
  view->PostWebMessageAsJson(platform::wide_from_utf8(bridge_answer_json(id, answer)).c_str());
}

// The documents a view has shown, counted; the count lives as long as the view's handlers.
struct Documents {
  std::uint64_t current = 0;
};

}  // namespace

// Its script comes apart (add_bridge_script), awaited before the view's first navigation.
// Calls are checked on arrival (window and document) and answered only while the view still
// shows the document that made them: call ids start again in every document, so an answer that
// comes late must not settle a call of the next page.
Result<void> connect_bridge(ICoreWebView2* view, const ViewRules& rules,
                            const ViewServices& services, EventTokens& tokens) {
  auto documents = std::make_shared<Documents>();
  ComReference<ContentLoading> loading(
      ContentLoading::make([documents](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
        ++documents->current;
        return S_OK;
      }));
  if (auto added = tokens.add(view, &ICoreWebView2::add_ContentLoading,
                              &ICoreWebView2::remove_ContentLoading, loading.get());
      !added) {
    return added;
  }
  ComReference<MessageReceived> received(MessageReceived::make(
      [label = rules.label, has_bridge = rules.command_bridge, &services, documents](
          ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args) -> HRESULT {
        wchar_t* source_text = nullptr;
        const auto source = take_string(args->get_Source(&source_text), source_text);
        wchar_t* message_text = nullptr;
        const auto message =
            take_string(args->TryGetWebMessageAsString(&message_text), message_text);
        const auto id = message ? bridge_call_id(*message) : std::nullopt;
        if (!id) {
          return S_OK;
        }
        // The view's own messages come from its top document; a frame's go to the frame.
        if (!source || !window_rules::admits_bridge_call({.window_label = label,
                                                          .window_has_bridge = has_bridge,
                                                          .top_frame = true,
                                                          .document = *source})) {
          answer_call(sender, *id,
                      {false, "\"" + std::string(window_rules::kBridgeRefusal) + "\""});
          return S_OK;
        }
        // The worker holds no COM object: the answer finds the window's view again, if it
        // still has one, on the UI thread.
        services.run_command([&services, label, call = *message, id = *id,
                              seen = std::weak_ptr<Documents>(documents),
                              document = documents->current] {
          const BridgeAnswer answer = services.bridge_handler(label, call);
          services.with_view(label, [id, answer, seen, document](ICoreWebView2* shown) {
            // Gone with the view that made the call, or moved on to another document.
            if (const auto now = seen.lock(); now && now->current == document) {
              answer_call(shown, id, answer);
            }
          });
        });
        return S_OK;
      }));
  return tokens.add(view, &ICoreWebView2::add_WebMessageReceived,
                    &ICoreWebView2::remove_WebMessageReceived, received.get());
}

}  // namespace verdanta::shell::win32
