#pragma once

#include <optional>
#include <string>

#include "backends/win32/authentication_dialog.hpp"
#include "base/result.hpp"

namespace verdanta::shell::win32 {

// Where the Credential Manager keeps the sign-in of one profile's window (`label`) at `origin`:
// another profile never finds it.
std::wstring sign_in_target(const std::string& label, const std::string& origin);

// The sign-in kept under `target`, if any.
std::optional<SignInAnswer> read_sign_in(const std::wstring& target);

// Keeps the user name and password under `target`, in the user's Credential Manager.
Result<void> keep_sign_in(const std::wstring& target, const SignInAnswer& sign_in);

}  // namespace verdanta::shell::win32
