#include "backends/win32/view_parts.hpp"

#include <memory>
#include <optional>
#include <string>

#include "backends/win32/com_callback.hpp"
#include "backends/win32/user_questions.hpp"
#include "platform/windows/wide_text.hpp"
#include "window_rules/download_name.hpp"
#include "window_rules/view_policy.hpp"

namespace verdanta::shell::win32 {
namespace {

using DownloadStarting = ComCallback<ICoreWebView2DownloadStartingEventHandler,
                                     IID_ICoreWebView2DownloadStartingEventHandler, ICoreWebView2*,
                                     ICoreWebView2DownloadStartingEventArgs*>;

// What the runtime tells of a download as it starts: only its address. The page it came from is
// judged from what the view shows, with the frames it has seen.
window_rules::DownloadStart start_of(ICoreWebView2* view,
                                     ICoreWebView2DownloadStartingEventArgs* args,
                                     const std::optional<std::string>& server_origin,
                                     const FrameNotes& frames) {
  ComReference<ICoreWebView2DownloadOperation> operation;
  wchar_t* uri_text = nullptr;
  const auto uri = SUCCEEDED(args->get_DownloadOperation(operation.put()))
                       ? take_string(operation->get_Uri(&uri_text), uri_text)
                       : std::nullopt;
  return {.address = uri.value_or(""),
          .referrer = std::nullopt,
          .top_level_response = false,
          .server_document_shown = server_origin && window_rules::is_server_document(
                                                        shown_page(view, frames), *server_origin)};
}

}  // namespace

// Nothing is saved unless the user chose the place; a download the view policy does not admit
// (every one in a window without a server, and one that a frame of another origin may have
// started) is cancelled at once.
Result<void> ask_before_downloads(HWND owner, ICoreWebView2* view, const ViewRules& rules,
                                  const ViewServices& services,
                                  std::shared_ptr<const FrameNotes> frames, EventTokens& tokens) {
  ComReference<ICoreWebView2_4> view4;
  if (auto got =
          checked(view->QueryInterface(IID_ICoreWebView2_4, reinterpret_cast<void**>(view4.put())));
      !got) {
    return got;
  }
  ComReference<DownloadStarting> starting(DownloadStarting::make(
      [owner, origin = rules.server_origin, frames, &services](
          ICoreWebView2* sender, ICoreWebView2DownloadStartingEventArgs* args) -> HRESULT {
        if (!window_rules::admits_download(origin, start_of(sender, args, origin, *frames))) {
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
