/*
 * Records whether a foreign frame has navigated in the page a view shows, without stopping any
 * navigation. Both handlers share one WatchedFrames with the caller: a new top document resets its
 * flag, and a frame's navigation may set it. shown_page then reports the flag together with the
 * view's address.
 */
#include "backends/win32/frame_watch.hpp"

#include "backends/win32/com_callback.hpp"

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

Result<void> watch_frames(ICoreWebView2* view, std::shared_ptr<WatchedFrames> frames,
                          EventTokens& tokens) {
  ComReference<ContentLoading> loading(
      ContentLoading::make([frames](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
        // Sequence: a foreign frame sets the flag, a later frame of the server's own leaves it
        // set, and only the next top document brings it back to false.
        frames->foreign_frame_loaded = false;
        return S_OK;
      }));
  if (auto added = tokens.add(view, &ICoreWebView2::add_ContentLoading,
                              &ICoreWebView2::remove_ContentLoading, loading.get());
      !added) {
    return added;
  }
  // Only watches: whether the frame may navigate is decided elsewhere.
  ComReference<FrameNavigationStarting> starting(FrameNavigationStarting::make(
      [frames](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        wchar_t* uri_text = nullptr;
        const auto uri = take_string(args->get_Uri(&uri_text), uri_text);
        // The origin is read from the shared object at each event, not copied into the handler.
        if (window_rules::is_foreign_frame(uri.value_or(""), frames->server_origin)) {
          frames->foreign_frame_loaded = true;
        }
        return S_OK;
      }));
  return tokens.add(view, &ICoreWebView2::add_FrameNavigationStarting,
                    &ICoreWebView2::remove_FrameNavigationStarting, starting.get());
}

// A snapshot: the result does not follow later navigations, so it has to be taken anew for each
// decision.
window_rules::ShownPage shown_page(ICoreWebView2* view, const WatchedFrames& frames) {
  wchar_t* source_text = nullptr;
  return {.address = take_string(view->get_Source(&source_text), source_text).value_or(""),
          .foreign_frame_loaded = frames.foreign_frame_loaded};
}

}  // namespace verdanta::shell::win32
