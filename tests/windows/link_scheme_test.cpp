/*
 * Checks how a program is registered as the handler of a URL scheme under HKEY_CURRENT_USER, first
 * the command text alone, then the registry values. The second test runs a table of steps on one
 * shared key: each step changes what the last registration left, registers again and compares the
 * returned flag and the values read back. The key is deleted before the first step and after the
 * last.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "platform/windows/link_scheme.hpp"

namespace verdanta::platform {
namespace {

// A scheme of this test's own, in the test's private prefix.
constexpr const wchar_t* kScheme = L"verdanta-test";
const std::wstring kRoot = std::wstring(L"Software\\Classes\\") + kScheme;
const std::wstring kCommandKey = kRoot + L"\\shell\\open\\command";

// Gives nullopt when the value is missing, is not REG_SZ or does not fit the buffer, so an absent
// value stays distinct from an empty one.
std::optional<std::wstring> text_value(const std::wstring& key, const wchar_t* name) {
  wchar_t value[1024];
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(value);
}

void set_text(const std::wstring& key, const wchar_t* name, const std::wstring& text) {
  // The size is in bytes and includes the terminating NUL: "URL:Mine" has 8 characters, so 18
  // bytes are written.
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name, REG_SZ, text.c_str(),
                            static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
}

TEST(LinkScheme, CommandQuotesTheProgramAndTheLink) {
  EXPECT_EQ(link_scheme_command(L"C:\\Program Files\\Verdanta\\verdanta.exe"),
            L"\"C:\\Program Files\\Verdanta\\verdanta.exe\" \"%1\"");
}

TEST(LinkScheme, WrittenWhenMissingOrElsewhereAndLeftAloneWhenRight) {
  const std::filesystem::path program = L"C:\\Program Files\\Verdanta\\verdanta.exe";
  const std::wstring command = link_scheme_command(program);
  RegDeleteTreeW(HKEY_CURRENT_USER, kRoot.c_str());
  // The order of the rows matters, since only the first starts from an empty key. The second
  // changes nothing but the description, so no write is due and "URL:Mine" stays; the third breaks
  // the command, and the registration that repairs it also puts "URL:Verdanta" back.
  const struct {
    const char* before;
    void (*prepare)();
    bool writes;
    const wchar_t* description;  // afterwards
  } cases[] = {
      {"nothing registered", [] {}, true, L"URL:Verdanta"},
      {"registered right, with a description of the user's",
       [] { set_text(kRoot, nullptr, L"URL:Mine"); }, false, L"URL:Mine"},
      {"another program",
       [] { set_text(kCommandKey, nullptr, L"\"C:\\elsewhere\\verdanta.exe\" \"%1\""); }, true,
       L"URL:Verdanta"},
      {"the command right but no URL protocol",
       [] { RegDeleteKeyValueW(HKEY_CURRENT_USER, kRoot.c_str(), L"URL Protocol"); }, true,
       L"URL:Verdanta"},
  };
  for (const auto& step : cases) {
    SCOPED_TRACE(step.before);
    step.prepare();
    const auto written = register_link_scheme(kScheme, L"Verdanta", program);
    // The result itself tells whether registering succeeded; the bool inside it tells whether
    // anything had to be written.
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(*written, step.writes);
    EXPECT_EQ(text_value(kCommandKey, nullptr), command);
    // The value has to exist and be empty; a missing one would come back as nullopt and fail here.
    EXPECT_EQ(text_value(kRoot, L"URL Protocol"), L"");
    EXPECT_EQ(text_value(kRoot, nullptr), step.description);
  }
  RegDeleteTreeW(HKEY_CURRENT_USER, kRoot.c_str());
}

}  // namespace
}  // namespace verdanta::platform
