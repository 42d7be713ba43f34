#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <WebView2.h>

#include <string>

#include "base/result.hpp"

namespace verdanta::shell::win32 {

// The WebView2 loader that lies beside the program, bound at run time (LoadLibraryW and
// GetProcAddress), so that no import library of another compiler is linked.
class WebView2Loader {
 public:
  // Fails with a German sentence when the loader or one of its functions is missing.
  static Result<WebView2Loader> load();

  // The version of the WebView2 runtime available to this user; fails when there is none.
  Result<std::wstring> runtime_version() const;

  // Starts creating an environment whose browser data lies in `user_data_folder`; the handler
  // is called on this (UI) thread's message loop.
  HRESULT create_environment(
      const std::wstring& user_data_folder, ICoreWebView2EnvironmentOptions* options,
      ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) const;

 private:
  using CreateEnvironment = decltype(&CreateCoreWebView2EnvironmentWithOptions);
  using AvailableVersion = decltype(&GetAvailableCoreWebView2BrowserVersionString);

  CreateEnvironment create_ = nullptr;
  AvailableVersion available_version_ = nullptr;
};

}  // namespace verdanta::shell::win32
