#include "platform/policy_source.hpp"

#include <windows.h>

#include <algorithm>
#include <variant>
#include <vector>

#include "platform/os_error_text.hpp"
#include "platform/windows/wide_text.hpp"

namespace verdanta::platform {

namespace {

constexpr const wchar_t* kPolicyKey = L"SOFTWARE\\Policies\\Verdanta";

// A value that is not there; every other failure carries the system's code.
struct Missing {};
using ValueText = std::variant<std::string, Missing, LSTATUS>;

// A text value as UTF-8: trailing NULs dropped, and in a multi-string the NULs between its
// strings turned into line feeds. Environment references stay as they are.
std::string value_text(std::wstring text, DWORD type) {
  while (!text.empty() && text.back() == L'\0') {
    text.pop_back();
  }
  if (type == REG_MULTI_SZ) {
    for (wchar_t& c : text) {
      if (c == L'\0') {
        c = L'\n';
      }
    }
  }
  return utf8_from_wide(text);
}

ValueText read_text(HKEY key, const wchar_t* name) {
  std::vector<BYTE> data;
  for (;;) {
    DWORD type = 0;
    auto size = static_cast<DWORD>(data.size());
    const LSTATUS status =
        RegQueryValueExW(key, name, nullptr, &type, data.empty() ? nullptr : data.data(), &size);
    if (status == ERROR_FILE_NOT_FOUND) {
      return Missing{};
    }
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) {
      return status;
    }
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ) {
      return static_cast<LSTATUS>(ERROR_BAD_FILE_TYPE);
    }
    // The first round only learns the size; the value may grow between two rounds.
    if (status == ERROR_MORE_DATA || size > data.size() || data.empty()) {
      data.resize(size + sizeof(wchar_t));
      continue;
    }
    std::wstring text(size / sizeof(wchar_t), L'\0');
    std::copy_n(data.data(), text.size() * sizeof(wchar_t), reinterpret_cast<BYTE*>(text.data()));
    return value_text(std::move(text), type);
  }
}

std::optional<std::string> optional_text(HKEY key, const wchar_t* name) {
  ValueText text = read_text(key, name);
  if (auto* value = std::get_if<std::string>(&text)) {
    return std::move(*value);
  }
  return std::nullopt;
}

// SignInSites as the lines of its text; a value of another type is named, never fatal.
void read_sign_in_sites(HKEY key, PolicyValues& values) {
  ValueText text = read_text(key, L"SignInSites");
  if (auto* lines = std::get_if<std::string>(&text)) {
    values.sign_in_sites = std::move(*lines);
  } else if (const auto* status = std::get_if<LSTATUS>(&text)) {
    values.sign_in_sites_error = os_error_text(static_cast<int>(*status));
  }
}

}  // namespace

Result<PolicyValues> read_machine_policy_values() {
  HKEY key = nullptr;
  // Only the machine's policy counts, and in the 64-bit view, where administrators' tools write.
  const LSTATUS opened =
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPolicyKey, 0, KEY_READ | KEY_WOW64_64KEY, &key);
  if (opened == ERROR_FILE_NOT_FOUND) {
    return PolicyValues{};
  }
  if (opened != ERROR_SUCCESS) {
    return fail(os_error_text(static_cast<int>(opened)));
  }
  Result<PolicyValues> values = PolicyValues{};
  ValueText server_url = read_text(key, L"ServerUrl");
  if (auto* text = std::get_if<std::string>(&server_url)) {
    PolicyValues read{std::move(*text), optional_text(key, L"ProfileName"),
                      optional_text(key, L"Color")};
    read_sign_in_sites(key, read);
    values = std::move(read);
  } else if (const auto* status = std::get_if<LSTATUS>(&server_url)) {
    values = fail(os_error_text(static_cast<int>(*status)));
  }
  RegCloseKey(key);
  return values;
}

}  // namespace verdanta::platform
