#include "window_rules/download_source.hpp"

#include "url/url.hpp"

namespace verdanta::window_rules {

namespace {

bool has_origin(std::string_view address, std::string_view origin) {
  const auto parsed = url::parse(address);
  return parsed && parsed->origin() == origin;
}

}  // namespace

bool is_started_by_server(const DownloadStart& start, std::string_view origin) {
  const auto parsed = url::parse(start.address);
  if (!parsed) {
    return false;
  }
  if (parsed->scheme == "blob") {
    return parsed->origin() == origin;
  }
  if (start.referrer) {
    return has_origin(*start.referrer, origin);
  }
  if (start.top_level_response) {
    return parsed->origin() == origin;
  }
  return !start.foreign_frame_loaded;
}

bool is_foreign_frame(std::string_view address, std::string_view origin) {
  // An about: document belongs to the frame that made it, which was looked at when it loaded.
  const auto parsed = url::parse(address);
  return !parsed || (parsed->scheme != "about" && parsed->origin() != origin);
}

}  // namespace verdanta::window_rules
