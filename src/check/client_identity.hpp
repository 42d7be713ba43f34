#pragma once

namespace verdanta::check {

// The platform word follows the build: a Windows build names itself in both texts.
inline constexpr const char* kUserAgent = "Verdanta-Linux/0.3.0";
inline constexpr const char* kServerTooNewMessage =
    "Der Server ist neuer als dieses Programm. Bitte aktualisiere Verdanta für Linux.";

}  // namespace verdanta::check
