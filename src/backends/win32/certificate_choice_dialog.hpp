#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace verdanta::shell::win32 {

// The list of the dialog, for the tests that play the user.
inline constexpr int kCertificateList = 201;

// Offers `labels`, the certificates the server at `host` would accept, in a dialog titled
// "Zertifikat für <host>", modal to `owner`; the index of the one chosen, or nothing when the
// user cancels or the dialog cannot be shown.
std::optional<std::size_t> ask_certificate(HWND owner, const std::string& host,
                                           const std::vector<std::string>& labels);

}  // namespace verdanta::shell::win32
