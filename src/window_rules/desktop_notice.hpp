#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace verdanta::window_rules {

// A message of a server window for the desktop's notification area.
struct DesktopNotice {
  std::string title;
  std::string body;
};

// The title a notice of a profile's window carries: the given title, after the profile's name
// ("Büro – Neue Nachricht") when there is more than one profile to tell apart.
std::string desktop_notice_title(std::string_view profile_name, std::size_t profile_count,
                                 std::string_view title);

// The notice of a download that has ended: "Download abgeschlossen" with the file's name, or,
// given why it failed, "Download fehlgeschlagen" with the name and the reason on a line of its
// own.
DesktopNotice download_notice(std::string_view file_name,
                              const std::optional<std::string>& failure);

}  // namespace verdanta::window_rules
