#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verdanta::window_rules {

// What a server page may ask the user for.
enum class Permission {
  notifications,
  geolocation,
  camera,
  microphone,
  clipboard,
  device_info,
  pointer_lock,
  storage_access,
};
inline constexpr std::size_t kPermissionCount = 8;

enum class Decision { allow, block };

// The name a page's permission query and the decisions file use: "notifications",
// "geolocation", "camera", "microphone", "clipboard-read", "device-info", "pointer-lock",
// "storage-access".
std::string_view permission_name(Permission permission);
std::optional<Permission> permission_named(std::string_view name);

// How the permission bar names the origin its decisions apply to: the host with its port when
// that is not the scheme's default, and the scheme unless it is https, e.g. "server.example",
// "server.example:8443", "http://server.example:8080". What is no URL stays as it is.
std::string asking_origin(std::string_view origin);

// The question of the permission bar, e.g. "server.example möchte dir Benachrichtigungen
// senden." for an `asker` from `asking_origin`; camera and microphone asked together make one
// sentence.
std::string permission_question(std::string_view asker, Permission permission);
std::string camera_and_microphone_question(std::string_view asker);

// The user's decisions for one profile's server, one per permission at most.
class SiteDecisions {
 public:
  std::optional<Decision> find(Permission permission) const;
  void set(Permission permission, Decision decision);
  // Leaves `permission` undecided, so that the user is asked again.
  void forget(Permission permission);
  bool empty() const;
  // How the decisions read in the list of the site's permissions, in the order of the
  // permissions, e.g. "Benachrichtigungen: erlaubt".
  std::vector<std::string> labels() const;
  // The permissions decided, in the order of `labels`.
  std::vector<Permission> decided() const;

  // The file that keeps them: one line "<name> allow" or "<name> block" per decision, in the
  // order of the permissions. Anything else (unknown names, a name twice, other spacing, a long
  // file) counts as no decisions at all, so the user is asked again.
  static SiteDecisions read(std::string_view text);
  std::string text() const;

 private:
  std::array<std::optional<Decision>, kPermissionCount> decisions_{};
};

}  // namespace verdanta::window_rules
