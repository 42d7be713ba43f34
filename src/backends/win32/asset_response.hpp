#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.hpp"

namespace verdanta::shell::win32 {

using FindAsset = std::function<std::optional<AssetFile>(std::string_view path)>;

// What the asset origin answers one request with, in the terms WebView2's responses take.
struct AssetResponse {
  int status = 404;
  std::string reason = "Not Found";
  // "Name: value" lines joined by CR LF.
  std::string headers;
  std::string_view body;
};

// The answer to a request for `address`: the embedded file at its path, with its content type
// and `content_security_policy`, when the address lies on the asset origin (scheme and host) and
// `paths` (nullopt: every file) lists its path; query and fragment are not looked at. Anything
// else is not found.
AssetResponse asset_response(std::string_view address, const FindAsset& find_asset,
                             const std::optional<std::vector<std::string>>& paths,
                             std::string_view content_security_policy);

}  // namespace verdanta::shell::win32
