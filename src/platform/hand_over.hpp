#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verdanta::platform {

// What a later start tells the first process: its command line, which the first ignores, the
// token with which the desktop lets the first process raise its window (a Wayland activation
// token or an X11 start-up notification id; none on Windows, where the later start lets the first
// come forward itself), and the address it was started to open, already read with the address
// rules. The same records travel over the Unix socket and the named pipe.
struct HandOver {
  std::vector<std::string> command_line;
  std::optional<std::string> activation_token;
  std::optional<std::string> open_address = std::nullopt;
  bool operator==(const HandOver&) const = default;
};

// The hand-over as sent: NUL-terminated `name=value` records. A record that a
// running process of an older version does not know is passed over by it, so each new kind of
// record is a new name.
std::string encode_hand_over(const HandOver& hand_over);
// Reads what encode_hand_over wrote; unknown or unterminated records are passed over.
HandOver decode_hand_over(std::string_view message);

// A hand-over larger than this is dropped unread.
inline constexpr std::size_t kHandOverLimit = 64 * 1024;

}  // namespace verdanta::platform
