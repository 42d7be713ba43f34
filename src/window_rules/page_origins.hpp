#pragma once

#include <string>
#include <string_view>

namespace verdanta::window_rules {

// What a server window's view knows about the page it shows. The engine names no frame when a
// page asks for something, so the page's address and the frames it has loaded are all there is.
struct ShownPage {
  std::string address;  // the view's address: its top document
  // A frame of another origin has loaded into the page since it was shown.
  bool foreign_frame_loaded = false;
};

// Whether an address (or an origin) belongs to the server at `origin`; about: documents and
// addresses that do not parse belong to nobody.
bool is_of_server(std::string_view address, std::string_view origin);

// Whether a frame showing `address` belongs to another origin than `origin`; about: documents
// belong to the frame that made them, which was looked at when it loaded.
bool is_foreign_frame(std::string_view address, std::string_view origin);

// The positive sign that what the page asks for comes from the server's own document: its top
// document is a page of the server, and no frame of another origin is in it. An about:blank
// popup, whoever wrote into it, is no such sign.
bool is_server_document(const ShownPage& page, std::string_view origin);

}  // namespace verdanta::window_rules
