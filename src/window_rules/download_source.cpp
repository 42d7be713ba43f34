/*
 * Decides whether a download belongs to the server by the first evidence that applies, in a fixed
 * order; an address that does not parse never does.
 */
#include "window_rules/download_source.hpp"

#include "url/url.hpp"
#include "window_rules/page_origins.hpp"

namespace verdanta::window_rules {

bool is_started_by_server(const DownloadStart& start, std::string_view origin) {
  const auto parsed = url::parse(start.address);
  if (!parsed) {
    return false;
  }
  if (parsed->scheme == "blob") {
    return parsed->origin() == origin;
  }
  // A referrer that is present settles the answer; the weaker signs below are not consulted.
  if (start.referrer) {
    return is_of_server(*start.referrer, origin);
  }
  if (start.top_level_response) {
    return parsed->origin() == origin;
  }
  return start.server_document_shown;
}

}  // namespace verdanta::window_rules
