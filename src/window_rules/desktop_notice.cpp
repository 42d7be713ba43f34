#include "window_rules/desktop_notice.hpp"

namespace verdanta::window_rules {

std::string desktop_notice_title(std::string_view profile_name, std::size_t profile_count,
                                 std::string_view title) {
  if (profile_count < 2 || profile_name.empty()) {
    return std::string(title);
  }
  return std::string(profile_name) + " – " + std::string(title);
}

DesktopNotice download_notice(std::string_view file_name,
                              const std::optional<std::string>& failure) {
  if (!failure) {
    return {"Download abgeschlossen", std::string(file_name)};
  }
  return {"Download fehlgeschlagen", std::string(file_name) + "\n" + *failure};
}

}  // namespace verdanta::window_rules
