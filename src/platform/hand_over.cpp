/*
 * Turns a hand-over into one flat message and back, each value travelling as a named record that
 * ends in NUL. Both directions share the name constants, so the two functions must change
 * together.
 */
#include "platform/hand_over.hpp"

namespace verdanta::platform {
namespace {

constexpr std::string_view kArgument = "arg=";
constexpr std::string_view kActivationToken = "activation-token=";
constexpr std::string_view kOpenAddress = "open=";

}  // namespace

std::string encode_hand_over(const HandOver& hand_over) {
  std::string message;
  // An argument `a` and a token `t` give `arg=a`, NUL, `activation-token=t`, NUL; an optional that
  // is set but empty still gets its record.
  auto add = [&message](std::string_view name, std::string_view value) {
    message.append(name).append(value).push_back('\0');
  };
  for (const auto& argument : hand_over.command_line) {
    add(kArgument, argument);
  }
  if (hand_over.activation_token) {
    add(kActivationToken, *hand_over.activation_token);
  }
  if (hand_over.open_address) {
    add(kOpenAddress, *hand_over.open_address);
  }
  return message;
}

HandOver decode_hand_over(std::string_view message) {
  HandOver hand_over;
  for (std::size_t end; (end = message.find('\0')) != std::string_view::npos;
       message.remove_prefix(end + 1)) {
    const std::string_view record = message.substr(0, end);
    // Just the name is cut off, so a value may itself contain `=`. Of repeated tokens or addresses
    // the last one counts.
    if (record.starts_with(kArgument)) {
      hand_over.command_line.emplace_back(record.substr(kArgument.size()));
    } else if (record.starts_with(kActivationToken)) {
      hand_over.activation_token = std::string(record.substr(kActivationToken.size()));
    } else if (record.starts_with(kOpenAddress)) {
      hand_over.open_address = std::string(record.substr(kOpenAddress.size()));
    }
  }
  return hand_over;
}

}  // namespace verdanta::platform
