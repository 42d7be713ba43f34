/*
 * Runs the platform helpers against the real system: application folders, error texts, random
 * bytes, reading and replacing files, UTF-16 conversion and the machine's policy values. The file
 * tests each work in a TempFolder of their own, while the registry tests share one policy key that
 * their fixture clears around each test. Failures are mostly recognised by the " (os error N)"
 * ending, because the words before it are the system's own.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/app_folders.hpp"
#include "platform/os_error_text.hpp"
#include "platform/policy_source.hpp"
#include "platform/random_bytes.hpp"
#include "platform/read_file.hpp"
#include "platform/replace_file.hpp"
#include "platform/windows/wide_text.hpp"
#include "temp_folder.hpp"

namespace verdanta::platform {
namespace {

using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

TEST(AppFolders, KnownFoldersWithTheApplicationId) {
  const auto roaming = roaming_folder();
  const auto local = local_data_folder();
  ASSERT_TRUE(roaming) << roaming.error();
  ASSERT_TRUE(local) << local.error();
  EXPECT_EQ(roaming->filename(), "org.verdanta.Desktop");
  EXPECT_EQ(local->filename(), "org.verdanta.Desktop");
  EXPECT_EQ(roaming->parent_path().filename(), "Roaming");
  EXPECT_EQ(local->parent_path().filename(), "Local");
  EXPECT_TRUE(roaming->is_absolute());
  // Only the parent has to exist; the application's own folder may not have been created yet.
  EXPECT_TRUE(std::filesystem::is_directory(roaming->parent_path()));
  EXPECT_TRUE(std::filesystem::is_directory(local->parent_path()));
}

TEST(OsErrorText, SystemMessageWithoutLineBreakThenCode) {
  for (const int code : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED}) {
    const std::string text = os_error_text(code);
    const std::string suffix = " (os error " + std::to_string(code) + ")";
    // Makes sure there is a message before the code. For code 2 the suffix has 13 characters, so
    // the text must have at least 15.
    ASSERT_GT(text.size(), suffix.size() + 1) << text;
    EXPECT_EQ(text.substr(text.size() - suffix.size()), suffix) << text;
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with the fallback wording, which would mean that the system's message was not
    // found.
    EXPECT_NE(text.rfind("Unbekannter Fehler", 0), 0u) << text;
  }
  EXPECT_NE(os_error_text(ERROR_FILE_NOT_FOUND), os_error_text(ERROR_ACCESS_DENIED));
}

// Wine's message table has no text for some codes (222 among them); the code is still named.
TEST(OsErrorText, CodeWithoutSystemMessageStillNamesTheCode) {
  // 0x7fff is 32767, a code expected to have no system message, so the whole fallback text can be
  // compared.
  const std::string text = os_error_text(0x7fff);
  EXPECT_EQ(text, "Unbekannter Fehler (os error 32767)");
  EXPECT_NE(os_error_text(ERROR_BAD_FILE_TYPE).find(" (os error 222)"), std::string::npos);
}

// Both vectors start as 64 zero bytes, so a fill that did nothing would leave them equal and fail
// the first check.
TEST(RandomBytes, FillsEveryByteFreshly) {
  std::vector<unsigned char> first(64), second(64);
  fill_random(first);
  fill_random(second);
  EXPECT_NE(first, second);
  // 64 bytes all zero, or all equal, from a working source is beyond belief.
  EXPECT_NE(std::count(first.begin(), first.end(), first.front()), 64);
}

// Tells three outcomes apart: a result with contents, a successful result without contents for a
// file that does not exist, and an error for whatever cannot be read as a file within the limit.
TEST(ReadFile, ContentsOrNothingOrTheSystemText) {
  TempFolder temp;
  // The length is given because the text holds a NUL; without it the string would end after "a".
  // The "\r\n" shows that line ends are not translated.
  write_bytes(temp / "file", std::string("a\0b\r\n", 5));
  std::filesystem::create_directory(temp / "folder");

  // The limit is inclusive: the file has exactly 5 bytes and is read whole with a limit of 5, but
  // refused below with 4.
  const auto contents = read_file(temp / "file", 5);
  ASSERT_TRUE(contents && contents.value());
  EXPECT_EQ(**contents, std::string("a\0b\r\n", 5));

  // A missing parent folder counts as a missing file too, although Windows reports the two with
  // different error codes.
  for (const char* missing : {"missing", "missing-folder/file"}) {
    const auto nothing = read_file(temp / missing, 5);
    ASSERT_TRUE(nothing) << missing;
    EXPECT_FALSE(nothing.value()) << missing;
  }

  const auto folder = read_file(temp / "folder", 5);
  ASSERT_FALSE(folder);
  EXPECT_NE(folder.error().find(" (os error "), std::string::npos) << folder.error();

  // Read no further than one byte past the limit; a device answers to a name too.
  const auto too_long = read_file(temp / "file", 4);
  ASSERT_FALSE(too_long);
  EXPECT_EQ(too_long.error(), kFileTooLarge);
  const auto device = read_file("NUL", 5);
  ASSERT_FALSE(device);
  EXPECT_EQ(device.error(), kNotARegularFile);
}

TEST(ReplaceFile, ReplacesTheTargetAndLeavesNoTemporaryFile) {
  TempFolder temp;
  write_bytes(temp / "profiles.json", "old");
  ASSERT_TRUE(replace_file(temp / "profiles.tmp", temp / "profiles.json", "new\ncontent"));
  EXPECT_EQ(read_bytes(temp / "profiles.json"), "new\ncontent");
  EXPECT_FALSE(std::filesystem::exists(temp / "profiles.tmp"));

  // The target need not exist beforehand, and empty content still creates the file.
  ASSERT_TRUE(replace_file(temp / "fresh.tmp", temp / "fresh.json", ""));
  EXPECT_TRUE(std::filesystem::exists(temp / "fresh.json"));
}

TEST(ReplaceFile, FailuresCarryTheSystemTextAndKeepTheOldFile) {
  TempFolder temp;
  write_bytes(temp / "profiles.json", "old");
  // A folder in the place of the temporary file makes the write fail before the target is touched,
  // so the old content must survive.
  std::filesystem::create_directory(temp / "profiles.tmp");
  const Result<void> blocked = replace_file(temp / "profiles.tmp", temp / "profiles.json", "new");
  ASSERT_FALSE(blocked);
  EXPECT_NE(blocked.error().find(" (os error "), std::string::npos) << blocked.error();
  EXPECT_EQ(read_bytes(temp / "profiles.json"), "old");

  // A move onto a folder fails after the temporary file was written; that file stays.
  std::filesystem::create_directory(temp / "target");
  write_bytes(temp / "target" / "inside", "x");
  const Result<void> moved = replace_file(temp / "other.tmp", temp / "target", "new");
  ASSERT_FALSE(moved);
  EXPECT_NE(moved.error().find(" (os error "), std::string::npos) << moved.error();
  EXPECT_EQ(read_bytes(temp / "other.tmp"), "new");
}

TEST(WideText, Utf16ToUtf8WithReplacementForUnpairedSurrogates) {
  struct Case {
    std::wstring wide;
    std::string utf8;
  };
  // The pair D83D DE00 is one character, U+1F600, and becomes the four bytes F0 9F 98 80. A
  // surrogate without its partner becomes U+FFFD, the bytes EF BF BD; a pair in the wrong order
  // gives two of them. An embedded NUL is kept. Some literals are split before "b" because it
  // would otherwise be read as another digit of the hex escape.
  const Case cases[] = {
      {L"server.example", "server.example"},
      {L"B\u00fcro \u2013 \u00b7", "B\xc3\xbcro \xe2\x80\x93 \xc2\xb7"},
      {std::wstring{L'a', wchar_t(0xD83D), wchar_t(0xDE00), L'b'},
       "a\xf0\x9f\x98\x80"
       "b"},
      {std::wstring{L'a', wchar_t(0xD83D), L'b'},
       "a\xef\xbf\xbd"
       "b"},
      {std::wstring{wchar_t(0xDE00), wchar_t(0xD83D)}, "\xef\xbf\xbd\xef\xbf\xbd"},
      {std::wstring{L'x', L'\0', L'y'}, std::string("x\0y", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8_from_wide(c.wide), c.utf8);
  }
  EXPECT_EQ(wide_from_utf8("B\xc3\xbcro"), L"B\u00fcro");
}

// Writes policy values straight into this Wine prefix's machine registry, in the 64-bit view.
class RegistryPolicy : public ::testing::Test {
 protected:
  static constexpr const wchar_t* kKey = L"SOFTWARE\\Policies\\Verdanta";

  void SetUp() override { remove(HKEY_LOCAL_MACHINE); }
  void TearDown() override {
    remove(HKEY_LOCAL_MACHINE);
    remove(HKEY_CURRENT_USER);
  }

  // The result is ignored because the key is often not there, which is just as good here.
  static void remove(HKEY root) { RegDeleteTreeW(root, kKey); }

  static void set(HKEY root, const wchar_t* name, DWORD type, const std::wstring& data) {
    // Counts only the characters in data and adds no terminating NUL, so a test decides for itself
    // whether the stored text is terminated, and how often.
    set_bytes(root, name, type, data.data(), static_cast<DWORD>(data.size() * sizeof(wchar_t)));
  }

  static void set_bytes(HKEY root, const wchar_t* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    // Without KEY_WOW64_64KEY a 32-bit build would be redirected to a separate copy of
    // HKEY_LOCAL_MACHINE\SOFTWARE. The call creates the key or opens the one there, so several
    // values can be set in turn.
    ASSERT_EQ(RegCreateKeyExW(root, kKey, 0, nullptr, 0, KEY_WRITE | KEY_WOW64_64KEY, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
};

// ServerUrl decides whether there is a policy at all: a ProfileName on its own is dropped, and the
// result equals that of a missing key. Neither case is an error.
TEST_F(RegistryPolicy, MissingKeyOrServerUrlIsNoValues) {
  auto values = read_machine_policy_values();
  ASSERT_TRUE(values) << values.error();
  EXPECT_EQ(*values, PolicyValues{});

  set(HKEY_LOCAL_MACHINE, L"ProfileName", REG_SZ, L"Firma");
  values = read_machine_policy_values();
  ASSERT_TRUE(values) << values.error();
  EXPECT_EQ(*values, PolicyValues{});
}

TEST_F(RegistryPolicy, TextTypesAndTheirConversion) {
  struct Case {
    DWORD type;
    std::wstring data;
    std::string expected;
  };
  // Trailing NULs are cut off, however many there are, and text without one is taken whole.
  // Variables in REG_EXPAND_SZ stay unexpanded. The strings of a REG_MULTI_SZ are joined with line
  // breaks, and an empty one between them is kept: "one", "", "two" becomes "one\n\ntwo".
  const Case cases[] = {
      {REG_SZ, std::wstring(L"server.example\0", 15), "server.example"},
      {REG_SZ, std::wstring(L"server.example\0\0\0", 17), "server.example"},
      {REG_SZ, L"no terminating NUL", "no terminating NUL"},
      {REG_EXPAND_SZ, std::wstring(L"%SystemRoot%\\x\0", 15), "%SystemRoot%\\x"},
      {REG_MULTI_SZ, std::wstring(L"one\0two\0\0", 9), "one\ntwo"},
      {REG_MULTI_SZ, std::wstring(L"one\0\0two\0\0", 10), "one\n\ntwo"},
      {REG_SZ, std::wstring{L'B', wchar_t(0xD800), L'x', L'\0'}, "B\xef\xbf\xbdx"},
      {REG_SZ, std::wstring(L"\0", 1), ""},
  };
  for (const Case& c : cases) {
    set(HKEY_LOCAL_MACHINE, L"ServerUrl", c.type, c.data);
    const auto values = read_machine_policy_values();
    ASSERT_TRUE(values) << values.error();
    EXPECT_EQ(values->server_url, c.expected) << c.type;
  }
}

// A ServerUrl of a type that holds no text fails the whole read instead of counting as absent.
TEST_F(RegistryPolicy, OtherTypesAreErrorBadFileType) {
  const DWORD number = 1;
  set_bytes(HKEY_LOCAL_MACHINE, L"ServerUrl", REG_DWORD, &number, sizeof number);
  const auto values = read_machine_policy_values();
  ASSERT_FALSE(values);
  EXPECT_EQ(values.error(), os_error_text(ERROR_BAD_FILE_TYPE));
  EXPECT_NE(values.error().find("(os error 222)"), std::string::npos);
}

// The binary ProfileName is dropped without failing the read. Color shows that REG_EXPAND_SZ is
// accepted for optional values as well, and that surrounding spaces are not trimmed.
TEST_F(RegistryPolicy, UnreadableOptionalValuesCountAsAbsent) {
  set(HKEY_LOCAL_MACHINE, L"ServerUrl", REG_SZ, L"server.example");
  set(HKEY_LOCAL_MACHINE, L"ProfileName", REG_BINARY, L"Firma");
  set(HKEY_LOCAL_MACHINE, L"Color", REG_EXPAND_SZ, L" Green ");
  const auto values = read_machine_policy_values();
  ASSERT_TRUE(values) << values.error();
  EXPECT_EQ(*values, (PolicyValues{"server.example", std::nullopt, " Green "}));
}

TEST_F(RegistryPolicy, TheUsersOwnValuesAreIgnored) {
  set(HKEY_CURRENT_USER, L"ServerUrl", REG_SZ, L"user.example");
  auto values = read_machine_policy_values();
  ASSERT_TRUE(values) << values.error();
  EXPECT_EQ(*values, PolicyValues{});

  set(HKEY_LOCAL_MACHINE, L"ServerUrl", REG_SZ, L"server.example");
  // The user's value is still in place here, so this also shows that it does not override the
  // machine's.
  values = read_machine_policy_values();
  ASSERT_TRUE(values) << values.error();
  EXPECT_EQ(values->server_url, "server.example");
}

}  // namespace
}  // namespace verdanta::platform
