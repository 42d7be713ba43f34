/*
 * Builds the texts of desktop notices and limits how often they are sent. The text functions keep
 * no state. notice_for_service escapes, so it must be the last step and run once per notice: a
 * second pass would turn "&amp;" into "&amp;amp;". NoticeRate stands apart from the texts and
 * carries its count of free notices from one call of admit to the next.
 */
#include "window_rules/desktop_notice.hpp"

#include <algorithm>

#include "window_rules/server_window_title.hpp"

namespace verdanta::window_rules {

namespace {

constexpr std::string_view kEllipsis = "…";

// At most `limit` bytes of `text`, never ending inside a character.
std::string cut(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) {
    return std::string(text);
  }
  // The ellipsis takes three bytes in UTF-8, so `limit` must be at least three or this subtraction
  // wraps. With a limit of 1000, a longer text keeps at most 997 bytes of its own.
  std::size_t end = limit - kEllipsis.size();
  // Bytes of the form 10xxxxxx continue a UTF-8 character. text[end] is the first byte dropped, so
  // stepping back until it starts a character leaves only whole ones before it.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
    --end;
  }
  return std::string(text.substr(0, end)) + std::string(kEllipsis);
}

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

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

DesktopNotice page_notice(std::string_view origin, std::string_view title, std::string_view body) {
  const std::string server(host_part(origin));
  // The host goes in front after the cut, so this title can exceed the limit; notice_for_service
  // cuts it again, from the end.
  return {title.empty() ? server : server + ": " + cut(title, kNoticeTitleLimit),
          cut(body, kNoticeBodyLimit)};
}

DesktopNotice notice_for_service(const DesktopNotice& notice) {
  // Cutting comes first, since a cut after escaping could split an entity. The escaped text may
  // therefore be longer than the limit.
  return {escaped(cut(notice.title, kNoticeTitleLimit)),
          escaped(cut(notice.body, kNoticeBodyLimit))};
}

NoticeRate::Verdict NoticeRate::admit(Clock::time_point now) {
  if (!refilled_at_) {
    refilled_at_ = now;
  }
  // Only whole seconds are credited, and the refill time advances by just those: after 1.7 seconds
  // one notice is gained and 0.7 seconds still count towards the next.
  const auto gained = std::chrono::floor<std::chrono::seconds>(now - *refilled_at_);
  if (gained.count() > 0) {
    *refilled_at_ += gained;
    available_ = static_cast<int>(
        std::min<long long>(kNoticeBurst, available_ + static_cast<long long>(gained.count())));
  }
  if (available_ == kNoticeBurst) {
    // A full burst is not saved up further, and a flood after it is worth a line again.
    refilled_at_ = now;
    reported_ = false;
  }
  if (available_ > 0) {
    --available_;
    return Verdict::send;
  }
  if (reported_) {
    return Verdict::drop;
  }
  reported_ = true;
  return Verdict::drop_and_report;
}

}  // namespace verdanta::window_rules
