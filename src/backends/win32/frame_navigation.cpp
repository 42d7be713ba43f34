/*
 * Restricts what the frames of a view may load and remembers whether a foreign one has navigated.
 * One handler judges each frame navigation as it starts and may set the flag in the shared notes;
 * the other clears it when a new top-level document loads. shown_page joins that flag with the
 * view's current address for the policy checks.
 */
#include "backends/win32/frame_navigation.hpp"

#include "backends/win32/com_callback.hpp"
#include "url/url.hpp"

namespace verdanta::shell::win32 {
namespace {

using FrameNavigationStarting =
    ComCallback<ICoreWebView2NavigationStartingEventHandler,
                IID_ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                ICoreWebView2NavigationStartingEventArgs*>;
using ContentLoading = ComCallback<ICoreWebView2ContentLoadingEventHandler,
                                   IID_ICoreWebView2ContentLoadingEventHandler, ICoreWebView2*,
                                   ICoreWebView2ContentLoadingEventArgs*>;

}  // namespace

Result<void> fence_frames(ICoreWebView2* view, const ViewRules& rules,
                          std::shared_ptr<FrameNotes> notes, EventTokens& tokens) {
  ComReference<FrameNavigationStarting> starting(FrameNavigationStarting::make(
      [notes, origin = rules.server_origin](ICoreWebView2*,
                                            ICoreWebView2NavigationStartingEventArgs* args) {
        wchar_t* uri = nullptr;
        const auto address = take_string(args->get_Uri(&uri), uri);
        const auto parsed = address ? url::parse(*address) : std::nullopt;
        const bool web = parsed && (parsed->scheme == "http" || parsed->scheme == "https");
        // For example, a data: frame is cancelled, while an about: frame goes on. Neither reaches
        // the test for foreign frames, so neither sets the flag.
        if (!web) {
          if (!parsed || parsed->scheme != "about") {
            args->put_Cancel(TRUE);
          }
          return S_OK;
        }
        // The flag is only ever raised here: a later frame from the window's own server does not
        // lower it, since the foreign one may still be in the page.
        if (!origin || window_rules::is_foreign_frame(*address, *origin)) {
          notes->foreign_frame = true;
        }
        return S_OK;
      }));
  if (auto added = tokens.add(view, &ICoreWebView2::add_FrameNavigationStarting,
                              &ICoreWebView2::remove_FrameNavigationStarting, starting.get());
      !added) {
    // The first handler stays registered until tokens removes it.
    return added;
  }
  // The frames of the document before go with it.
  ComReference<ContentLoading> loading(
      ContentLoading::make([notes](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
        notes->foreign_frame = false;
        return S_OK;
      }));
  return tokens.add(view, &ICoreWebView2::add_ContentLoading, &ICoreWebView2::remove_ContentLoading,
                    loading.get());
}

window_rules::ShownPage shown_page(ICoreWebView2* view, const FrameNotes& notes) {
  wchar_t* source_text = nullptr;
  // An address that cannot be read becomes an empty one, while the frame flag is still reported.
  return {.address = take_string(view->get_Source(&source_text), source_text).value_or(""),
          .foreign_frame_loaded = notes.foreign_frame};
}

}  // namespace verdanta::shell::win32
