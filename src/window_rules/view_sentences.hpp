#pragma once

#include <string>
#include <string_view>

namespace verdanta::window_rules {

// The German sentences and button texts that every backend shows alike, kept in one place so
// that the systems cannot drift apart. A text only one backend can show stays with it.

// What a call of the command bridge is answered with when the caller may not run commands.
inline constexpr std::string_view kBridgeRefusal = "Nicht erlaubt.";

// The answers of a permission question, and the list of the decisions kept for a server.
inline constexpr std::string_view kAllowButton = "Erlauben";
inline constexpr std::string_view kBlockButton = "Blockieren";
inline constexpr std::string_view kSitePermissionsTitle = "Berechtigungen der Website";
inline constexpr std::string_view kResetButton = "Zurücksetzen";

// A window is asked for by a label that is taken, or that no window has.
inline std::string window_exists_text(std::string_view label) {
  return "Es gibt schon ein Fenster mit der Bezeichnung „" + std::string(label) + "“.";
}
inline std::string no_window_text(std::string_view label) {
  return "Es gibt kein Fenster mit der Bezeichnung „" + std::string(label) + "“.";
}

// Written to the standard error stream when the decisions file could not be rewritten; what
// cannot be kept still counts until the window closes.
inline std::string decisions_not_saved_text(std::string_view detail) {
  return "Berechtigungen konnten nicht gespeichert werden: " + std::string(detail);
}

}  // namespace verdanta::window_rules
