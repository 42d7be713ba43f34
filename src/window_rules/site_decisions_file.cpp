/*
 * Keeps a profile's permission decisions and its allowed sign-in sites in two files of the same
 * folder. Both savers build the complete text and hand it to replace_or_remove, so a save replaces
 * the earlier content and never appends. Both readers turn a failed read or malformed content into
 * an empty result instead of an error, while the savers return theirs to the caller.
 */
#include "window_rules/site_decisions_file.hpp"

#include <algorithm>
#include <system_error>

#include "platform/read_file.hpp"
#include "platform/replace_file.hpp"
#include "url/url.hpp"

namespace verdanta::window_rules {

namespace {

// Far more than the decisions of one server ever take.
constexpr std::size_t kSiteDecisionsLimit = 1024 * 1024;

// Keeps `text` in `file` in one step; an empty text leaves no file (or an empty one where it
// cannot be removed).
Result<void> replace_or_remove(const std::filesystem::path& file, const std::string& text) {
  // remove returns false without an error when the file was already missing, which also counts as
  // done. If removal fails, control falls through and writes the empty text, which both readers
  // take as nothing kept.
  if (std::error_code error; text.empty() && (std::filesystem::remove(file, error) || !error)) {
    return {};
  }
  auto temporary = file;
  temporary += ".tmp";
  return platform::replace_file(temporary, file, text);
}

bool is_https_origin(std::string_view line) {
  const auto parsed = url::parse(line);
  return parsed && parsed->scheme == "https" && parsed->origin() == line;
}

}  // namespace

std::filesystem::path site_decisions_file(const std::filesystem::path& data_folder) {
  return data_folder / "site-permissions";
}

SiteDecisions read_site_decisions(const std::filesystem::path& file) {
  const auto text = platform::read_file(file, kSiteDecisionsLimit);
  // Two checks are needed because the read can fail, or succeed without holding a text.
  return text && text.value() ? SiteDecisions::read(**text) : SiteDecisions{};
}

Result<void> save_site_decisions(const std::filesystem::path& file,
                                 const SiteDecisions& decisions) {
  return replace_or_remove(file, decisions.empty() ? std::string() : decisions.text());
}

std::filesystem::path sign_in_sites_file(const std::filesystem::path& data_folder) {
  return data_folder / "sign-in-sites";
}

std::vector<std::string> read_sign_in_sites(const std::filesystem::path& file) {
  const auto text = platform::read_file(file, kSiteDecisionsLimit);
  if (!text || !text.value()) {
    return {};
  }
  std::vector<std::string> origins;
  std::string_view rest = **text;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    if (end == std::string_view::npos) {
      return {};  // every line ends with a line feed
    }
    const std::string line(rest.substr(0, end));
    rest.remove_prefix(end + 1);
    // One bad or repeated line discards the origins already collected too, so a damaged file never
    // yields a partial list.
    if (!is_https_origin(line) || std::ranges::find(origins, line) != origins.end()) {
      return {};
    }
    origins.push_back(line);
  }
  return origins;
}

Result<void> save_sign_in_sites(const std::filesystem::path& file,
                                const std::vector<std::string>& origins) {
  std::string text;
  for (const auto& origin : origins) {
    // The line feed is needed after the last origin too, since read_sign_in_sites rejects a file
    // whose last line lacks it.
    text += origin + "\n";
  }
  return replace_or_remove(file, text);
}

}  // namespace verdanta::window_rules
