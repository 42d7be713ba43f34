#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verdanta::window_rules {

// What the web engine tells about a download when it starts. It names no frame, so the frame
// that started the download is read from what the request carries.
struct DownloadStart {
  std::string address;
  // The request's Referer header: the address (or origin) of the document that asked for it.
  std::optional<std::string> referrer;
  // The response of a top-level navigation became the download (its request was made for a
  // document, not for a frame).
  bool top_level_response = false;
  // The server's own document is shown, with no frame of another origin in it
  // (is_server_document).
  bool server_document_shown = false;
};

// Whether the download was started by a page of the server at `origin`. A blob: address carries
// the origin that made it; otherwise the referrer names the document that asked; a top-level
// response belongs to the page the window shows. Without any of these (data: addresses, links that
// send no referrer) the download is the server's only while the server's own document is shown:
// never in an about:blank popup, and never while a foreign frame is in the page.
bool is_started_by_server(const DownloadStart& start, std::string_view origin);

}  // namespace verdanta::window_rules
