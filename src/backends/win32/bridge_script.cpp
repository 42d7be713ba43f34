/*
 * Registers the bridge script to run in each new document of a view, and reports the outcome
 * through `added`, whether the registration fails at once or finishes later.
 */
#include "backends/win32/com_callback.hpp"
#include "backends/win32/view_parts.hpp"
#include "platform/windows/wide_text.hpp"
#include "shell/bridge_page_script.hpp"

namespace verdanta::shell::win32 {
namespace {

using ScriptAdded =
    ComCallback<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, HRESULT,
                LPCWSTR>;

}  // namespace

void add_bridge_script(ICoreWebView2* view, std::function<void(Result<void>)> added) {
  // `added` is copied into the handler, not moved, because the failure path below still needs it.
  ComReference<ScriptAdded> done(ScriptAdded::make([added](HRESULT result, LPCWSTR) {
    added(checked(result));
    return S_OK;
  }));
  if (auto asked = checked(view->AddScriptToExecuteOnDocumentCreated(
          platform::wide_from_utf8(bridge_page_script(BridgeTransport::web_messages)).c_str(),
          done.get()));
      !asked) {
    // The call was not accepted, so the error is reported right here, before this function
    // returns.
    added(std::move(asked));
  }
}

}  // namespace verdanta::shell::win32
