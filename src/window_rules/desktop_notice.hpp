#pragma once

#include <chrono>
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

// A notice a page of the server at `origin` sends: its title after the server's host and port as
// the window's title names them, "server.example: Neue Nachricht", so that no page can
// pass its notice off as one of the program's own. Title and body arrive cut to the lengths a
// notice keeps, however long the page made them.
DesktopNotice page_notice(std::string_view origin, std::string_view title, std::string_view body);

// The most a notice's title and body keep, in bytes.
inline constexpr std::size_t kNoticeTitleLimit = 200;
inline constexpr std::size_t kNoticeBodyLimit = 1000;

// The notice as the notification service is given it: title and body cut to their limits at a
// character's boundary, with "…" where something was cut, and `&`, `<`, `>` and quotes written
// as entities, since services that read markup would otherwise follow a page's links and images.
DesktopNotice notice_for_service(const DesktopNotice& notice);

// How many notices one window may send: a burst of kNoticeBurst, then one a second as the burst
// refills; the rest are dropped. Told the time, so that a test can give it.
class NoticeRate {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kNoticeBurst = 3;

  // `report`: this is the first notice dropped since the window last had its whole burst, the
  // one drop of a flood worth a line.
  enum class Verdict { send, drop, drop_and_report };
  Verdict admit(Clock::time_point now);

 private:
  std::optional<Clock::time_point> refilled_at_;
  int available_ = kNoticeBurst;
  bool reported_ = false;
};

}  // namespace verdanta::window_rules
