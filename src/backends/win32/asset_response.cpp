#include "backends/win32/asset_response.hpp"

#include <algorithm>

#include "url/url.hpp"
#include "window_rules/asset_address.hpp"

namespace verdanta::shell::win32 {

AssetResponse asset_response(std::string_view address, const FindAsset& find_asset,
                             const std::optional<std::vector<std::string>>& paths,
                             std::string_view content_security_policy) {
  const auto parsed = url::parse(address);
  if (!parsed || !window_rules::is_asset_address(*parsed)) {
    return {};
  }
  const std::string& path = parsed->path;
  if (paths && std::find(paths->begin(), paths->end(), path) == paths->end()) {
    return {};
  }
  const auto file = find_asset(path);
  if (!file) {
    return {};
  }
  AssetResponse response;
  response.status = 200;
  response.reason = "OK";
  response.headers = "Content-Type: " + std::string(file->content_type) +
                     "\r\nContent-Security-Policy: " + std::string(content_security_policy);
  response.body = file->bytes;
  return response;
}

}  // namespace verdanta::shell::win32
