/*
 * Reads and writes sign-ins as generic credentials of the Windows Credential Manager. The password
 * is stored as raw UTF-16 bytes without a terminator, so reading and writing must agree on the
 * size in bytes.
 */
#include "backends/win32/authentication_store.hpp"

// After windows.h, which it needs.
#include <wincred.h>

#include "base/config.hpp"
#include "platform/os_error_text.hpp"
#include "platform/windows/wide_text.hpp"

namespace verdanta::shell::win32 {

std::wstring sign_in_target(const std::string& label, const std::string& origin) {
  return platform::wide_from_utf8(std::string(config::kProgramName) + "/" + label + "/" + origin);
}

std::optional<SignInAnswer> read_sign_in(const std::wstring& target) {
  PCREDENTIALW kept = nullptr;
  if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &kept)) {
    return std::nullopt;
  }
  SignInAnswer sign_in;
  sign_in.user_name = kept->UserName != nullptr ? kept->UserName : L"";
  // The size is in bytes and no null follows: 16 bytes are 8 characters.
  sign_in.password.assign(reinterpret_cast<const wchar_t*>(kept->CredentialBlob),
                          kept->CredentialBlobSize / sizeof(wchar_t));
  sign_in.remember = true;
  // Clears the system's copy before CredFree gives the buffer back; afterwards it may no longer be
  // touched.
  SecureZeroMemory(kept->CredentialBlob, kept->CredentialBlobSize);
  CredFree(kept);
  return sign_in;
}

Result<void> keep_sign_in(const std::wstring& target, const SignInAnswer& sign_in) {
  CREDENTIALW credential{};
  credential.Type = CRED_TYPE_GENERIC;
  credential.TargetName = const_cast<wchar_t*>(target.c_str());
  credential.UserName = const_cast<wchar_t*>(sign_in.user_name.c_str());
  credential.CredentialBlobSize = static_cast<DWORD>(sign_in.password.size() * sizeof(wchar_t));
  credential.CredentialBlob =
      reinterpret_cast<BYTE*>(const_cast<wchar_t*>(sign_in.password.data()));
  credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
  // Replaces a credential already kept under the same target and type.
  if (!CredWriteW(&credential, 0)) {
    return fail(platform::os_error_text(static_cast<int>(GetLastError())));
  }
  return {};
}

}  // namespace verdanta::shell::win32
