#pragma once

#include <string>
#include <string_view>

namespace verdanta::window_rules {

// The file name a save dialog proposes for a download that the server named `suggested`: only
// its last path part, without control or invisible direction characters, leading dots or
// surrounding white space, and at most 255 bytes long (the extension is kept when the name is
// cut). "Download" when nothing is left.
std::string proposed_download_name(std::string_view suggested);

}  // namespace verdanta::window_rules
