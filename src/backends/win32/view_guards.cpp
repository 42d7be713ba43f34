#include "backends/win32/view_guards.hpp"

#include <utility>

#include "backends/win32/com_callback.hpp"
#include "backends/win32/view_parts.hpp"

namespace verdanta::shell::win32 {
namespace {

// Settings that no page needs: no host objects, no status bar, and the message channel only
// where the bridge is or a server page tells its unread count (see unread_badge.hpp).
Result<void> restrict_settings(ICoreWebView2* view, bool command_bridge, bool server_window) {
  ComReference<ICoreWebView2Settings> settings;
  if (auto got = checked(view->get_Settings(settings.put())); !got) {
    return got;
  }
  settings->put_AreHostObjectsAllowed(FALSE);
  settings->put_IsWebMessageEnabled(command_bridge || server_window ? TRUE : FALSE);
  settings->put_IsStatusBarEnabled(FALSE);
  return {};
}

}  // namespace

Result<void> guard_view(HWND owner, ICoreWebView2* view, const ViewRules& rules,
                        const ViewServices& services, std::shared_ptr<const FrameNotes> frames,
                        EventTokens& tokens) {
  if (auto done = restrict_settings(view, rules.command_bridge, rules.server_origin.has_value());
      !done) {
    return done;
  }
  if (rules.command_bridge) {
    if (auto done = connect_bridge(view, rules, services, tokens); !done) {
      return done;
    }
  }
  if (auto done = ask_before_downloads(owner, view, rules, services, std::move(frames), tokens);
      !done) {
    return done;
  }
  return decide_permissions(owner, view, rules, services, tokens);
}

}  // namespace verdanta::shell::win32
