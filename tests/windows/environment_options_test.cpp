/*
 * Reads the WebView2 environment options through their COM interfaces, as the runtime would, and
 * checks the browser version, the refused setter and the one custom scheme. The base interface is
 * taken first, and the scheme interface is then queried from it, so both have to lead back to one
 * object.
 */
#include "backends/win32/environment_options.hpp"

#include <gtest/gtest.h>

#include <string>

#include "backends/win32/com_callback.hpp"

namespace verdanta::shell::win32 {
namespace {

// Copies a string that a getter allocated and frees the original, as COM leaves that to the
// caller. Null counts as empty, and the pointer must not be used afterwards.
std::wstring taken(LPWSTR text) {
  std::wstring copy = text == nullptr ? L"" : text;
  CoTaskMemFree(text);
  return copy;
}

// The runtime reads these options while it starts; what it reads registers the asset scheme.
TEST(EnvironmentOptions, RegisterTheAssetSchemeAsSecureWithAHost) {
  ComReference<ICoreWebView2EnvironmentOptions> options(make_environment_options());
  LPWSTR version = nullptr;
  ASSERT_EQ(options->get_TargetCompatibleBrowserVersion(&version), S_OK);
  const std::wstring target = taken(version);
  EXPECT_FALSE(target.empty());
  EXPECT_EQ(target.find_first_not_of(L"0123456789."), std::wstring::npos);
  // The setter refuses, so browser switches cannot be added through it.
  EXPECT_EQ(options->put_AdditionalBrowserArguments(L"--remote-debugging-port=9222"), E_NOTIMPL);
  LPWSTR arguments = nullptr;
  ASSERT_EQ(options->get_AdditionalBrowserArguments(&arguments), S_OK);
  EXPECT_EQ(taken(arguments), L"");

  ComReference<ICoreWebView2EnvironmentOptions4> schemes;
  ASSERT_EQ(options->QueryInterface(IID_ICoreWebView2EnvironmentOptions4,
                                    reinterpret_cast<void**>(schemes.put())),
            S_OK);
  UINT32 count = 0;
  ICoreWebView2CustomSchemeRegistration** registrations = nullptr;
  ASSERT_EQ(schemes->GetCustomSchemeRegistrations(&count, &registrations), S_OK);
  ASSERT_EQ(count, 1u);
  // The pointer is read out before the array that holds it is freed on the next line.
  ComReference<ICoreWebView2CustomSchemeRegistration> scheme(registrations[0]);
  CoTaskMemFree(registrations);
  LPWSTR name = nullptr;
  ASSERT_EQ(scheme->get_SchemeName(&name), S_OK);
  EXPECT_EQ(taken(name), L"verdanta");
  BOOL secure = FALSE;
  BOOL authority = FALSE;
  EXPECT_EQ(scheme->get_TreatAsSecure(&secure), S_OK);
  EXPECT_EQ(scheme->get_HasAuthorityComponent(&authority), S_OK);
  EXPECT_TRUE(secure);
  EXPECT_TRUE(authority);
  // Starts at 7 so that a getter which never writes the count fails the check for 0.
  UINT32 origin_count = 7;
  LPWSTR* origins = nullptr;
  ASSERT_EQ(scheme->GetAllowedOrigins(&origin_count, &origins), S_OK);
  EXPECT_EQ(origin_count, 0u);

  // The same object answers for both interfaces, and no other.
  ComReference<IUnknown> first;
  ComReference<IUnknown> second;
  // COM identifies an object by its IUnknown pointer, so asking through either interface must give
  // the same one.
  ASSERT_EQ(options->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(first.put())), S_OK);
  ASSERT_EQ(schemes->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(second.put())), S_OK);
  EXPECT_EQ(first.get(), second.get());
  void* other = nullptr;
  EXPECT_EQ(options->QueryInterface(IID_ICoreWebView2EnvironmentOptions2, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
}

}  // namespace
}  // namespace verdanta::shell::win32
