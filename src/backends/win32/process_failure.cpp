/*
 * Turns the failure of a WebView2 process into a recovery. recovery_for sorts the kind of failure,
 * and the registered handler then does one of three things: it reloads the view itself, posts a
 * task that calls `recover`, or does nothing.
 */
#include "backends/win32/process_failure.hpp"

#include "backends/win32/com_callback.hpp"

namespace verdanta::shell::win32 {
namespace {

using ProcessFailed =
    ComCallback<ICoreWebView2ProcessFailedEventHandler, IID_ICoreWebView2ProcessFailedEventHandler,
                ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*>;

}  // namespace

ProcessRecovery recovery_for(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  switch (kind) {
    case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED:
      return ProcessRecovery::new_view;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
      return ProcessRecovery::reload;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE:
      return ProcessRecovery::ask;
    // Frame, GPU and utility processes land here, with any kind not named above.
    default:
      return ProcessRecovery::none;
  }
}

Result<void> watch_process_failures(ICoreWebView2* view, EventTokens& tokens,
                                    std::function<void(std::function<void()>)> post_to_ui,
                                    std::function<void(ProcessRecovery)> recover) {
  ComReference<ProcessFailed> failed(ProcessFailed::make(
      [post_to_ui = std::move(post_to_ui), recover = std::move(recover)](
          ICoreWebView2* sender, ICoreWebView2ProcessFailedEventArgs* args) -> HRESULT {
        COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
        if (HRESULT read = args->get_ProcessFailedKind(&kind); FAILED(read)) {
          return read;
        }
        const ProcessRecovery recovery = recovery_for(kind);
        if (recovery == ProcessRecovery::reload) {
          // The view outlives its render process, so it can be told to reload straight from the
          // event.
          return sender->Reload();
        }
        if (recovery != ProcessRecovery::none) {
          // Both values are copied into the task, which may run after the handler, and the view
          // with it, has gone.
          post_to_ui([recover, recovery] { recover(recovery); });
        }
        return S_OK;
      }));
  return tokens.add(view, &ICoreWebView2::add_ProcessFailed, &ICoreWebView2::remove_ProcessFailed,
                    failed.get());
}

}  // namespace verdanta::shell::win32
