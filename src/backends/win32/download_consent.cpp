#include "backends/win32/view_parts.hpp"

#include "backends/win32/com_callback.hpp"
#include "backends/win32/user_questions.hpp"
#include "platform/windows/wide_text.hpp"
#include "window_rules/download_name.hpp"

namespace verdanta::shell::win32 {
namespace {

using DownloadStarting = ComCallback<ICoreWebView2DownloadStartingEventHandler,
                                     IID_ICoreWebView2DownloadStartingEventHandler, ICoreWebView2*,
                                     ICoreWebView2DownloadStartingEventArgs*>;

}  // namespace

// Nothing is saved unless the user chose the place; every download of a window without a
// server is cancelled at once.
Result<void> ask_before_downloads(HWND owner, ICoreWebView2* view, const ViewRules& rules,
                                  const ViewServices& services, EventTokens& tokens) {
  ComReference<ICoreWebView2_4> view4;
  if (auto got =
          checked(view->QueryInterface(IID_ICoreWebView2_4, reinterpret_cast<void**>(view4.put())));
      !got) {
    return got;
  }
  ComReference<DownloadStarting> starting(DownloadStarting::make(
      [owner, asks = rules.server_origin.has_value(), &services](
          ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) -> HRESULT {
        if (!asks) {
          return args->put_Cancel(TRUE);
        }
        wchar_t* suggested_text = nullptr;
        const auto suggested =
            take_string(args->get_ResultFilePath(&suggested_text), suggested_text);
        // The runtime suggests a whole path; only the server's file name is proposed.
        const std::string proposed = window_rules::proposed_download_name(
            suggested ? platform::utf8_from_wide(
                            std::filesystem::path(platform::wide_from_utf8(*suggested))
                                .filename()
                                .wstring())
                      : std::string());
        ComReference<ICoreWebView2Deferral> deferral;
        if (HRESULT got = args->GetDeferral(deferral.put()); FAILED(got)) {
          args->put_Cancel(TRUE);
          return got;
        }
        // The dialog runs after the event has returned, not inside the runtime's call.
        services.post_to_ui(
            [owner, proposed, kept_args = keep(args), kept_deferral = keep(deferral.get())] {
              if (const auto place = ask_download_place(owner, proposed)) {
                kept_args->put_ResultFilePath(place->wstring().c_str());
              } else {
                kept_args->put_Cancel(TRUE);
              }
              kept_deferral->Complete();
            });
        return S_OK;
      }));
  return tokens.add(view4.get(), &ICoreWebView2_4::add_DownloadStarting,
                    &ICoreWebView2_4::remove_DownloadStarting, starting.get());
}

}  // namespace verdanta::shell::win32
