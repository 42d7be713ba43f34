/*
 * Registers a URL scheme under the current user's registry classes, so that opening a link starts
 * the given program. It first compares the stored command with the one it would write and looks
 * for the protocol marker, and writes only if either differs or is absent. Key handles close
 * themselves on every return path.
 */
#include "platform/windows/link_scheme.hpp"

#include <windows.h>

#include "platform/os_error_text.hpp"

namespace verdanta::platform {
namespace {

// Closes the key it holds.
class Key {
 public:
  Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() {
    if (key_ != nullptr) {
      RegCloseKey(key_);
    }
  }
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

Error failure(LSTATUS status) {
  return fail("Das Verdanta-Linkschema konnte nicht eingetragen werden: " +
              os_error_text(static_cast<int>(status)));
}

// The key's default string value, or nothing when it has none or another type.
std::wstring default_text(const std::wstring& key) {
  wchar_t value[2048];
  DWORD size = sizeof value;
  // Text too long for the buffer also fails here and reads as empty, so it never matches a command
  // and leads to a rewrite.
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) !=
      ERROR_SUCCESS) {
    return {};
  }
  return value;
}

// The size counts the terminating zero in bytes, so `text` must be followed by one: an empty text
// is stored as 2 bytes.
LSTATUS set_text(HKEY key, const wchar_t* name, std::wstring_view text) {
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

std::wstring link_scheme_command(const std::filesystem::path& program) {
  return L"\"" + program.wstring() + L"\" \"%1\"";
}

Result<bool> register_link_scheme(std::wstring_view scheme, std::wstring_view description,
                                  const std::filesystem::path& program) {
  const std::wstring root = L"Software\\Classes\\" + std::wstring(scheme);
  const std::wstring command = link_scheme_command(program);
  const std::wstring command_key = root + L"\\shell\\open\\command";
  Key probe;
  // The command is compared as exact text, so a program at a new path is registered again. The
  // description is not compared; a change in it alone writes nothing.
  if (default_text(command_key) == command &&
      RegOpenKeyExW(HKEY_CURRENT_USER, root.c_str(), 0, KEY_QUERY_VALUE, probe.out()) ==
          ERROR_SUCCESS &&
      RegQueryValueExW(probe.get(), L"URL Protocol", nullptr, nullptr, nullptr, nullptr) ==
          ERROR_SUCCESS) {
    return false;
  }
  Key scheme_key;
  if (LSTATUS made = RegCreateKeyExW(HKEY_CURRENT_USER, root.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                     nullptr, scheme_key.out(), nullptr);
      made != ERROR_SUCCESS) {
    return failure(made);
  }
  Key open_key;
  if (LSTATUS made = RegCreateKeyExW(HKEY_CURRENT_USER, command_key.c_str(), 0, nullptr, 0,
                                     KEY_SET_VALUE, nullptr, open_key.out(), nullptr);
      made != ERROR_SUCCESS) {
    return failure(made);
  }
  // All three writes run while the list is built, before the first status is checked. One failure
  // therefore does not stop the others, and the first failed status is the one reported.
  for (const LSTATUS written :
       {set_text(scheme_key.get(), nullptr, L"URL:" + std::wstring(description)),
        set_text(scheme_key.get(), L"URL Protocol", L""),
        set_text(open_key.get(), nullptr, command)}) {
    if (written != ERROR_SUCCESS) {
      return failure(written);
    }
  }
  return true;
}

}  // namespace verdanta::platform
