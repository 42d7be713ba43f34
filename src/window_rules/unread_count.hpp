#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace verdanta::window_rules {

// The largest count a window shows or adds to the desktop's total; a page's larger number is
// shown as this.
inline constexpr std::int64_t kMostUnread = 99999;

// A page's count, clamped to 0 … kMostUnread; NaN and negatives count as none.
std::int64_t clamp_unread(double count);

// The count a page writes at the start of its title, as in "(3) Posteingang": digits in
// parentheses followed by a space. Nothing for any other title.
std::optional<std::int64_t> title_unread(std::string_view title);

// What one window tells of its page: the count the page set through its badge, once it set one,
// else the count in its title.
struct WindowUnread {
  std::optional<std::int64_t> badge;
  std::int64_t title = 0;
  std::int64_t shown() const { return badge ? *badge : title; }
};

// The window's title with its count in front, "(3) <title>"; the title alone without a count.
std::string title_with_unread(std::int64_t count, std::string_view title);

// The counts of all open windows, keyed by label; the desktop shows their sum. A window's count
// goes with the window. Used on the UI thread only.
class UnreadTotal {
 public:
  // False when the total did not change.
  bool set(const std::string& label, std::int64_t count);
  bool forget(std::string_view label);
  // Clamped like each window's count.
  std::int64_t total() const;

 private:
  std::map<std::string, std::int64_t, std::less<>> counts_;
};

}  // namespace verdanta::window_rules
