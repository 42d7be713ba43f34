#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <WebView2.h>

#include <memory>

#include "backends/win32/event_tokens.hpp"
#include "backends/win32/view_guards.hpp"
#include "base/result.hpp"
#include "window_rules/page_origins.hpp"

namespace verdanta::shell::win32 {

// What a view has seen of the frames of the document it shows; UI thread only.
struct FrameNotes {
  // A frame of another origin than the window's server (any frame, for a window without one)
  // has navigated in the document.
  bool foreign_frame = false;
};

// Frames load only http and https (and about:blank, into which a page writes itself): any other
// scheme in a frame is refused before the runtime could offer to hand it to an application.
// Frames of another origin are noted in `notes`, which a new top-level document clears.
Result<void> fence_frames(ICoreWebView2* view, const ViewRules& rules,
                          std::shared_ptr<FrameNotes> notes, EventTokens& tokens);

// The page that `view` shows now, with what `notes` has seen of its frames. The runtime names no
// frame when a download starts, so this is what the view policy is told instead.
window_rules::ShownPage shown_page(ICoreWebView2* view, const FrameNotes& notes);

}  // namespace verdanta::shell::win32
