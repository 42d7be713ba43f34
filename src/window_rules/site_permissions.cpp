/*
 * Holds the user's answer for each permission and supplies the words that name it in questions,
 * lists and the stored text. One table, kKinds, is indexed by the numeric value of Permission, as
 * is the decisions_ array, so names, labels and answers meet at the same index.
 * SiteDecisions::text and SiteDecisions::read are counterparts: what one writes the other accepts,
 * and an undecided permission has no line.
 */
#include "window_rules/site_permissions.hpp"

#include "url/url.hpp"

namespace verdanta::window_rules {

namespace {

// The name is part of the stored format: if one changes, a file holding the old name reads as no
// decisions at all.
struct Kind {
  std::string_view name;
  std::string_view question;  // follows the asker
  std::string_view label;
};

// The rows must stand in the order of the enumerators, since both directions of lookup cast
// between index and Permission. A swapped pair would compile and show the wrong question for both.
constexpr std::array<Kind, kPermissionCount> kKinds = {{
    {"notifications", " möchte dir Benachrichtigungen senden.", "Benachrichtigungen"},
    {"geolocation", " möchte deinen Standort verwenden.", "Standort"},
    {"camera", " möchte deine Kamera verwenden.", "Kamera"},
    {"microphone", " möchte dein Mikrofon verwenden.", "Mikrofon"},
    {"clipboard-read", " möchte deine Zwischenablage lesen.", "Zwischenablage"},
    {"device-info", " möchte wissen, welche Kameras und Mikrofone angeschlossen sind.",
     "Geräteliste"},
    {"pointer-lock", " möchte den Mauszeiger festhalten und ausblenden.", "Mauszeiger"},
    {"storage-access", " möchte auf seine gespeicherten Daten zugreifen.", "Gespeicherte Daten"},
}};

// Every decision on a line of its own, with room to spare; more is no file of ours.
constexpr std::size_t kMaxText = 512;

// There is no range check, so the value must be one of the enumerators.
const Kind& kind(Permission permission) {
  return kKinds[static_cast<std::size_t>(permission)];
}

std::optional<Decision> decision_named(std::string_view name) {
  if (name == "allow") {
    return Decision::allow;
  }
  if (name == "block") {
    return Decision::block;
  }
  return std::nullopt;
}

}  // namespace

std::string_view permission_name(Permission permission) {
  return kind(permission).name;
}

std::optional<Permission> permission_named(std::string_view name) {
  for (std::size_t i = 0; i < kKinds.size(); ++i) {
    if (kKinds[i].name == name) {
      return static_cast<Permission>(i);
    }
  }
  return std::nullopt;
}

// The port is appended when the parsed address carries one, and the scheme is put in front unless
// it is https. Text that does not parse, or has no host, is returned unchanged, so the caller
// always has something to show.
std::string asking_origin(std::string_view origin) {
  const auto address = url::parse(origin);
  if (!address || !address->host) {
    return std::string(origin);
  }
  std::string name = address->scheme == "https" ? "" : address->scheme + "://";
  name += *address->host;
  if (address->port) {
    name += ":" + std::to_string(*address->port);
  }
  return name;
}

std::string permission_question(std::string_view asker, Permission permission) {
  return std::string(asker) + std::string(kind(permission).question);
}

std::string camera_and_microphone_question(std::string_view asker) {
  return std::string(asker) + " möchte deine Kamera und dein Mikrofon verwenden.";
}

std::optional<Decision> SiteDecisions::find(Permission permission) const {
  return decisions_[static_cast<std::size_t>(permission)];
}

void SiteDecisions::set(Permission permission, Decision decision) {
  decisions_[static_cast<std::size_t>(permission)] = decision;
}

void SiteDecisions::forget(Permission permission) {
  decisions_[static_cast<std::size_t>(permission)].reset();
}

bool SiteDecisions::empty() const {
  for (const auto& decision : decisions_) {
    if (decision) {
      return false;
    }
  }
  return true;
}

// Undecided permissions are skipped, so a position in this list is not a Permission value. With
// only camera and clipboard decided, the clipboard is at 1 here but 4 in the enum; decided() skips
// the same entries and translates the position back.
std::vector<std::string> SiteDecisions::labels() const {
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < kPermissionCount; ++i) {
    if (const auto& decision = decisions_[i]) {
      labels.push_back(std::string(kKinds[i].label) +
                       (*decision == Decision::allow ? ": erlaubt" : ": blockiert"));
    }
  }
  return labels;
}

std::vector<Permission> SiteDecisions::decided() const {
  std::vector<Permission> decided;
  for (std::size_t i = 0; i < kPermissionCount; ++i) {
    if (decisions_[i]) {
      decided.push_back(static_cast<Permission>(i));
    }
  }
  return decided;
}

SiteDecisions SiteDecisions::read(std::string_view text) {
  SiteDecisions decisions;
  // The longest text that text() can write is 147 bytes: 91 for the eight names and 7 for each "
  // allow" or " block" with its line feed.
  if (text.size() > kMaxText) {
    return {};
  }
  while (!text.empty()) {
    const auto end = text.find('\n');
    if (end == std::string_view::npos) {
      return {};
    }
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    // The line splits at the first space, so "camera  allow" with two spaces leaves " allow",
    // which names no decision and voids the whole text.
    const auto space = line.find(' ');
    if (space == std::string_view::npos) {
      return {};
    }
    const auto permission = permission_named(line.substr(0, space));
    const auto decision = decision_named(line.substr(space + 1));
    // An entry already found means the name came twice. Returning a fresh object drops the lines
    // accepted so far, whereas the order of the lines is not checked.
    if (!permission || !decision || decisions.find(*permission)) {
      return {};
    }
    decisions.set(*permission, *decision);
  }
  return decisions;
}

std::string SiteDecisions::text() const {
  std::string text;
  for (std::size_t i = 0; i < kKinds.size(); ++i) {
    if (decisions_[i]) {
      text += std::string(kKinds[i].name) +
              (*decisions_[i] == Decision::allow ? " allow\n" : " block\n");
    }
  }
  return text;
}

}  // namespace verdanta::window_rules
