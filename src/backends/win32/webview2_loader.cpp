/*
 * Loads a DLL from the program's own folder, resolves two of its exports by name and calls the
 * WebView2 runtime through the pointers. load() hands out an object only when both were found, so
 * runtime_version() and create_environment() call them without a null test; a default-constructed
 * object would hold nulls.
 */
#include "backends/win32/webview2_loader.hpp"

#include <filesystem>

#include "platform/os_error_text.hpp"

namespace verdanta::shell::win32 {

namespace {

constexpr const char* kLoaderMissing = "Die Datei WebView2Loader.dll fehlt neben dem Programm";

// The loader is searched for beside the program only, never on the search path.
std::filesystem::path loader_path() {
  std::wstring program(MAX_PATH, L'\0');
  for (;;) {
    // On truncation the returned length equals the buffer size, so only a smaller one means the
    // whole path fitted. Otherwise the buffer doubles, 260, 520, 1040 characters, and the call is
    // repeated.
    const DWORD length =
        GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    if (length < program.size()) {
      program.resize(length);
      break;
    }
    program.resize(program.size() * 2);
  }
  return std::filesystem::path(program).parent_path() / L"WebView2Loader.dll";
}

template <class Function>
Function bind(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

Result<WebView2Loader> WebView2Loader::load() {
  HMODULE module = LoadLibraryW(loader_path().c_str());
  if (module == nullptr) {
    return fail(std::string(kLoaderMissing) + ": " +
                platform::os_error_text(static_cast<int>(GetLastError())));
  }
  WebView2Loader loader;
  // The module is not released afterwards, because both pointers, and those in each copy of the
  // loader, lead into it.
  loader.create_ = bind<CreateEnvironment>(module, "CreateCoreWebView2EnvironmentWithOptions");
  loader.available_version_ =
      bind<AvailableVersion>(module, "GetAvailableCoreWebView2BrowserVersionString");
  if (loader.create_ == nullptr || loader.available_version_ == nullptr) {
    return fail("Die Datei WebView2Loader.dll ist unvollständig.");
  }
  return loader;
}

Result<std::wstring> WebView2Loader::runtime_version() const {
  wchar_t* version = nullptr;
  const HRESULT result = available_version_(nullptr, &version);
  if (FAILED(result) || version == nullptr) {
    // The string is the caller's to free on both paths; CoTaskMemFree accepts null.
    CoTaskMemFree(version);
    return fail("Die Laufzeitumgebung Microsoft Edge WebView2 ist nicht installiert." +
                (FAILED(result) ? " " + platform::os_error_text(static_cast<int>(result)) : ""));
  }
  std::wstring text(version);
  CoTaskMemFree(version);
  return text;
}

HRESULT WebView2Loader::create_environment(
    const std::wstring& user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) const {
  return create_(nullptr, user_data_folder.c_str(), options, done);
}

}  // namespace verdanta::shell::win32
