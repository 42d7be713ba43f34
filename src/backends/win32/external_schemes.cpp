/*
 * Cancels the launches of external addresses that the runtime announces and passes some of them on
 * as navigations. The handler cancels first, then reads the gesture, the address and the
 * initiating origin, and calls the navigation callback only if all of them hold. The handler owns
 * copies of the origin and the callback, and lives until its token is removed.
 */
#include "backends/win32/external_schemes.hpp"

#include "backends/win32/com_callback.hpp"
#include "url/url.hpp"
#include "window_rules/same_server_rule.hpp"

namespace verdanta::shell::win32 {
namespace {

using LaunchingExternalUriScheme =
    ComCallback<ICoreWebView2LaunchingExternalUriSchemeEventHandler,
                IID_ICoreWebView2LaunchingExternalUriSchemeEventHandler, ICoreWebView2*,
                ICoreWebView2LaunchingExternalUriSchemeEventArgs*>;

// Whether the launch comes from a document of the window's server, so not from a foreign frame.
bool from_own_server(ICoreWebView2LaunchingExternalUriSchemeEventArgs* args,
                     const std::optional<std::string>& origin) {
  wchar_t* text = nullptr;
  const auto initiator = take_string(args->get_InitiatingOrigin(&text), text);
  const auto parsed = initiator ? url::parse(*initiator) : std::nullopt;
  // A window without a server, an origin that could not be read and one that does not parse all
  // count as foreign.
  return origin && parsed && window_rules::is_same_server(*parsed, *origin);
}

}  // namespace

Result<void> fence_external_schemes(ICoreWebView2* view, const ViewRules& rules,
                                    std::function<bool(const Navigation&)> allow_navigation,
                                    EventTokens& tokens) {
  ComReference<ICoreWebView2_18> launching_view;
  if (auto got = checked(view->QueryInterface(IID_ICoreWebView2_18,
                                              reinterpret_cast<void**>(launching_view.put())));
      !got) {
    // A runtime without this interface fails here, before any handler has been added.
    return got;
  }
  ComReference<LaunchingExternalUriScheme> launching(LaunchingExternalUriScheme::make(
      [origin = rules.server_origin, allow = std::move(allow_navigation)](
          ICoreWebView2*, ICoreWebView2LaunchingExternalUriSchemeEventArgs* args) {
        // Comes before every check, so a failed read below leaves the launch cancelled.
        args->put_Cancel(TRUE);
        BOOL by_user = FALSE;
        const bool user_gesture = SUCCEEDED(args->get_IsUserInitiated(&by_user)) && by_user;
        wchar_t* uri = nullptr;
        const auto address = take_string(args->get_Uri(&uri), uri);
        // An empty std::function would throw when called, hence the test of allow itself.
        if (allow && address && user_gesture && from_own_server(args, origin)) {
          // Refused as a navigation of the window, it is handed out if the fence says so.
          allow({*address, /*user_gesture=*/true, /*top_level=*/true});
        }
        return S_OK;
      }));
  return tokens.add(launching_view.get(), &ICoreWebView2_18::add_LaunchingExternalUriScheme,
                    &ICoreWebView2_18::remove_LaunchingExternalUriScheme, launching.get());
}

}  // namespace verdanta::shell::win32
