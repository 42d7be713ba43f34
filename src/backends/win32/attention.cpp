/*
 * Asks Windows to flash a window, and separately subscribes to a view's notification event through
 * a handler whose token goes to the caller's `tokens`.
 */
#include "backends/win32/attention.hpp"

#include "backends/win32/com_callback.hpp"

namespace verdanta::shell::win32 {
namespace {

using NotificationReceived =
    ComCallback<ICoreWebView2NotificationReceivedEventHandler,
                IID_ICoreWebView2NotificationReceivedEventHandler, ICoreWebView2*,
                ICoreWebView2NotificationReceivedEventArgs*>;

}  // namespace

void flash_until_focused(HWND window) {
  if (GetForegroundWindow() == window) {
    return;
  }
  // Zeroed first, so the timeout stays 0 and Windows uses the default cursor blink rate. The count
  // stays 0 too: FLASHW_TIMERNOFG, not a count, ends the flashing.
  FLASHWINFO flash{};
  flash.cbSize = sizeof flash;
  flash.hwnd = window;
  flash.dwFlags = FLASHW_ALL | FLASHW_TIMERNOFG;
  FlashWindowEx(&flash);
}

Result<void> watch_notifications(ICoreWebView2* view, EventTokens& tokens,
                                 std::function<void()> on_notification) {
  ComReference<ICoreWebView2_24> notifying;
  // A failed query still returns success: nothing is registered, and `on_notification` is not
  // called. The caller can't tell this from a working subscription.
  if (FAILED(
          view->QueryInterface(IID_ICoreWebView2_24, reinterpret_cast<void**>(notifying.put())))) {
    return {};
  }
  // Not handled: the runtime goes on and shows the notification.
  ComReference<NotificationReceived> received(NotificationReceived::make(
      [on_notification = std::move(on_notification)](
          ICoreWebView2*, ICoreWebView2NotificationReceivedEventArgs*) -> HRESULT {
        on_notification();
        return S_OK;
      }));
  return tokens.add(notifying.get(), &ICoreWebView2_24::add_NotificationReceived,
                    &ICoreWebView2_24::remove_NotificationReceived, received.get());
}

}  // namespace verdanta::shell::win32
