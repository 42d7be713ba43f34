/*
 * Reads unread counts from numbers and page titles, writes them in front of titles, and sums them
 * over labels. Counts read here and the sum are capped at kMostUnread. UnreadTotal reports whether
 * its sum changed, not whether an entry did.
 */
#include "window_rules/unread_count.hpp"

#include <algorithm>
#include <cmath>

namespace verdanta::window_rules {

std::int64_t clamp_unread(double count) {
  // NaN and values beyond the integer's range must be handled before the cast, whose result would
  // be undefined for them; fractions are cut off, so 0.9 gives 0.
  if (std::isnan(count) || count <= 0) {
    return 0;
  }
  if (count >= static_cast<double>(kMostUnread)) {
    return kMostUnread;
  }
  return static_cast<std::int64_t>(count);
}

std::optional<std::int64_t> title_unread(std::string_view title) {
  if (!title.starts_with('(')) {
    return std::nullopt;
  }
  const std::size_t close = title.find(')');
  // "(3) Inbox" passes with close at 2. "()" and "(3)Inbox" do not, nor does a bare "(3)", where
  // substr at the end yields an empty text.
  if (close == std::string_view::npos || close == 1 || title.substr(close + 1, 1) != " ") {
    return std::nullopt;
  }
  const std::string_view digits = title.substr(1, close - 1);
  if (!std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  // Any run of digits is a count; a long one is only clamped, never overflows.
  std::int64_t count = 0;
  for (const char digit : digits) {
    // Capping after each digit keeps the next multiplication by ten small, however long the run.
    count = std::min<std::int64_t>(count * 10 + (digit - '0'), kMostUnread);
  }
  return count;
}

std::string title_with_unread(std::int64_t count, std::string_view title) {
  if (count <= 0) {
    return std::string(title);
  }
  return "(" + std::to_string(count) + ") " + std::string(title);
}

bool UnreadTotal::set(const std::string& label, std::int64_t count) {
  const std::int64_t before = total();
  if (count > 0) {
    counts_[label] = count;
  } else {
    // A count of zero or less removes the label, so no such entry is stored.
    counts_.erase(label);
  }
  return total() != before;
}

bool UnreadTotal::forget(std::string_view label) {
  auto it = counts_.find(label);
  if (it == counts_.end()) {
    return false;
  }
  const std::int64_t before = total();
  counts_.erase(it);
  return total() != before;
}

std::int64_t UnreadTotal::total() const {
  std::int64_t sum = 0;
  for (const auto& [label, count] : counts_) {
    sum = std::min(sum + count, kMostUnread);
  }
  return sum;
}

}  // namespace verdanta::window_rules
