#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <WebView2.h>

#include <memory>
#include <optional>
#include <string>

#include "backends/win32/event_tokens.hpp"
#include "base/result.hpp"
#include "window_rules/page_origins.hpp"

namespace verdanta::shell::win32 {

// What a server window's view has shown of its page's frames: whether a frame of another origin
// has navigated in the page since its top document began to load. The runtime names no frame
// when a download starts, so this is what the view policy is told instead.
struct WatchedFrames {
  std::string server_origin;
  bool foreign_frame_loaded = false;
};

// Watches the frames of `view` (FrameNavigationStarting, every frame at any depth) into
// `frames` for as long as the handlers in `tokens` live; a new top document starts clean
// (ContentLoading, which comes before any of its frames).
Result<void> watch_frames(ICoreWebView2* view, std::shared_ptr<WatchedFrames> frames,
                          EventTokens& tokens);

// The page that `view` shows now, as the watch has seen it.
window_rules::ShownPage shown_page(ICoreWebView2* view, const WatchedFrames& frames);

}  // namespace verdanta::shell::win32
