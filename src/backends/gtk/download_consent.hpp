#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <webkit2/webkit2.h>

namespace verdanta::shell::gtk {

// Lets a download of `view` go ahead only when a page of its watched server (frame_watch.hpp)
// started it and the user chose in a save dialog where it goes. The engine writes into a
// temporary file beside that place, which takes the chosen name once it is complete; an existing
// file is replaced only when the dialog asked about it. Without a server (the selection window)
// every download is refused, and so is every download of a view that was never watched.
void attach_download_consent(WebKitWebView* view);

// Hears of every download of `view` once the user has chosen the file it goes to.
void watch_placed_downloads(
    WebKitWebView* view,
    std::function<void(WebKitDownload* download, const std::filesystem::path& target)> placed);

// After a placed download has finished: nothing when its file is complete at its place, else
// the sentence that says why not.
std::optional<std::string> download_failure(WebKitDownload* download);

}  // namespace verdanta::shell::gtk
