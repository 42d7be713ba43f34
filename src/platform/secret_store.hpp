#pragma once

#include <optional>
#include <string>

namespace verdanta::platform {

// HTTP logins kept in the desktop's password store, one per profile, asker and realm. The
// password goes only to the store: it is never written anywhere else, nor logged.

// Where a login belongs: the profile that kept it, and who asked for it.
struct LoginPlace {
  std::string profile;
  bool proxy = false;
  std::string origin;  // the server's origin, or the proxy's address
  std::string realm;
};

struct KeptLogin {
  std::string user;
  std::string password;
  bool operator==(const KeptLogin&) const = default;
};

// Each call waits on the desktop's password store, which may first ask the user to unlock it:
// never call them on the UI thread. Without a store every call finds and keeps nothing.

std::optional<KeptLogin> find_login(const LoginPlace& place);
// Replaces what the profile kept for the place. False when nothing was kept.
bool keep_login(const LoginPlace& place, const KeptLogin& login);
// The login for the proxy at `proxy` that any profile kept, whatever the realm: the server
// check, which runs before a profile exists, goes through the same proxy as the windows.
std::optional<KeptLogin> find_proxy_login(const std::string& proxy);

}  // namespace verdanta::platform
