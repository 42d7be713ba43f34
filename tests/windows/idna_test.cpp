#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "url/url.hpp"

namespace verdanta::url {
namespace {

bool system_has_icu() {
  HMODULE icu = LoadLibraryExW(L"icu.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (icu != nullptr) {
    FreeLibrary(icu);
  }
  return icu != nullptr;
}

// Host names that need IDNA go through the system's icu.dll. Where it is missing (Windows before
// 1903, or Wine), they are refused, and every plain ASCII name still works.
TEST(SystemIdna, UnicodeNamesNeedIcuAsciiNamesNever) {
  EXPECT_EQ(domain_to_ascii("Server.EXAMPLE"), "server.example");
  EXPECT_EQ(domain_to_ascii("a..b."), "a..b.");
  const std::optional<std::string> unicode = domain_to_ascii(
      "B\xc3\xbc"
      "cher.example");
  const std::optional<std::string> punycode = domain_to_ascii("xn--bcher-kva.example");
  if (system_has_icu()) {
    EXPECT_EQ(unicode, "xn--bcher-kva.example");
    EXPECT_EQ(punycode, "xn--bcher-kva.example");
  } else {
    EXPECT_EQ(unicode, std::nullopt);
    EXPECT_EQ(punycode, std::nullopt);
  }
}

}  // namespace
}  // namespace verdanta::url
