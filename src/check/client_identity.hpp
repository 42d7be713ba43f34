#pragma once

namespace verdanta::check {

// The platform word follows the build: each system's program names itself in both texts.
#ifdef _WIN32
inline constexpr const char* kUserAgent = "Verdanta-Windows/0.3.0";
inline constexpr const char* kServerTooNewMessage =
    "Der Server ist neuer als dieses Programm. Bitte aktualisiere Verdanta für Windows.";
#else
inline constexpr const char* kUserAgent = "Verdanta-Linux/0.3.0";
inline constexpr const char* kServerTooNewMessage =
    "Der Server ist neuer als dieses Programm. Bitte aktualisiere Verdanta für Linux.";
#endif

}  // namespace verdanta::check
