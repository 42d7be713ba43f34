#include "window_rules/site_decisions_file.hpp"

#include <system_error>

#include "platform/read_file.hpp"
#include "platform/replace_file.hpp"

namespace verdanta::window_rules {

namespace {

// Far more than the decisions of one server ever take.
constexpr std::size_t kSiteDecisionsLimit = 1024 * 1024;

}  // namespace

std::filesystem::path site_decisions_file(const std::filesystem::path& data_folder) {
  return data_folder / "site-permissions";
}

SiteDecisions read_site_decisions(const std::filesystem::path& file) {
  const auto text = platform::read_file(file, kSiteDecisionsLimit);
  return text && text.value() ? SiteDecisions::read(**text) : SiteDecisions{};
}

Result<void> save_site_decisions(const std::filesystem::path& file,
                                 const SiteDecisions& decisions) {
  if (std::error_code error;
      decisions.empty() && (std::filesystem::remove(file, error) || !error)) {
    return {};
  }
  // A file that cannot be removed is emptied instead: an empty file holds no decisions.
  auto temporary = file;
  temporary += ".tmp";
  return platform::replace_file(temporary, file, decisions.text());
}

}  // namespace verdanta::window_rules
