#include "backends/win32/view_parts.hpp"

#include "backends/win32/com_callback.hpp"
#include "platform/windows/wide_text.hpp"
#include "shell/bridge_page_script.hpp"

namespace verdanta::shell::win32 {
namespace {

using MessageReceived = ComCallback<ICoreWebView2WebMessageReceivedEventHandler,
                                    IID_ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                                    ICoreWebView2WebMessageReceivedEventArgs*>;

void answer_call(ICoreWebView2* view, std::uint64_t id, const BridgeAnswer& answer) {
  view->PostWebMessageAsJson(platform::wide_from_utf8(bridge_answer_json(id, answer)).c_str());
}

}  // namespace

// Calls are checked on arrival (window and document) and answered only while the view still
// shows a page of the asset origin.
Result<void> connect_bridge(ICoreWebView2* view, const ViewRules& rules,
                            const ViewServices& services, EventTokens& tokens) {
  if (auto added = checked(view->AddScriptToExecuteOnDocumentCreated(
          platform::wide_from_utf8(bridge_page_script(BridgeTransport::web_messages)).c_str(),
          nullptr));
      !added) {
    return added;
  }
  ComReference<MessageReceived> received(MessageReceived::make(
      [label = rules.label, &services](ICoreWebView2* sender,
                                       ICoreWebView2WebMessageReceivedEventArgs* args) -> HRESULT {
        wchar_t* source_text = nullptr;
        const auto source = take_string(args->get_Source(&source_text), source_text);
        wchar_t* message_text = nullptr;
        const auto message =
            take_string(args->TryGetWebMessageAsString(&message_text), message_text);
        const auto id = message ? bridge_call_id(*message) : std::nullopt;
        if (!id) {
          return S_OK;
        }
        if (!source || !may_call_commands(true, *source)) {
          answer_call(sender, *id, {false, "\"" + std::string(kBridgeRefusal) + "\""});
          return S_OK;
        }
        // The worker holds no COM object: the answer finds the window's view again, if it
        // still has one, on the UI thread.
        services.run_command([&services, label, call = *message, id = *id] {
          const BridgeAnswer answer = services.bridge_handler(label, call);
          services.with_view(label, [id, answer](ICoreWebView2* shown) {
            wchar_t* now_text = nullptr;
            const auto now = take_string(shown->get_Source(&now_text), now_text);
            if (now && may_call_commands(true, *now)) {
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
