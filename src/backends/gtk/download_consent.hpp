#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <webkit2/webkit2.h>

namespace verdanta::shell::gtk {

// Lets a download of `view` go ahead only when a page of its watched server (frame_watch.hpp)
// started it on the user's own click or key in the view, and the user chose in a save dialog
// where it goes. A window shows one save dialog at a time, modal to it alone; the downloads the
// user started meanwhile wait their turn, and closing the window cancels its dialog and those
// waiting. The engine writes into a temporary file beside that place, which takes the chosen name
// once it is complete; an existing file is replaced only when the dialog asked about it. Without a
// server (the selection window) every download is refused, and so is every download of a view
// that was never watched.
void attach_download_consent(WebKitWebView* view);

// Hears of every download of `view` once the user has chosen the file it goes to.
void watch_placed_downloads(
    WebKitWebView* view,
    std::function<void(WebKitDownload* download, const std::filesystem::path& target)> placed);

// Hears of every download of `view` a page started without the user's input, with the name it
// would have had and why it got no dialog.
void watch_refused_downloads(
    WebKitWebView* view,
    std::function<void(const std::string& name, const std::string& reason)> refused);

// After a placed download has finished: nothing when its file is complete at its place, else
// the sentence that says why not.
std::optional<std::string> download_failure(WebKitDownload* download);

}  // namespace verdanta::shell::gtk
