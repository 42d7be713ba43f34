/*
 * Keeps the one RuntimeState, writes the journal, defers tasks to the message loop and converts
 * strings for the COM getters. A deferred task travels as a heap pointer in a window message: post
 * allocates it, and poster_procedure runs and frees it. Journal lines go to memory first and then,
 * if the environment names one, to a file.
 */
#include "runtime_state.hpp"

#include <filesystem>
#include <fstream>
#include <memory>

namespace standin {
namespace {

constexpr const wchar_t* kPosterClass = L"WebView2StandInPoster";
constexpr UINT kRun = WM_APP + 7;

LRESULT CALLBACK poster_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kRun) {
    // Takes ownership before the call, so the task is freed even if it throws.
    const std::unique_ptr<std::function<void()>> task(
        reinterpret_cast<std::function<void()>*>(lparam));
    (*task)();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// A message-only window of the thread that first asks, which is the UI thread.
HWND poster() {
  static const HWND window = [] {
    WNDCLASSEXW poster_class{};
    poster_class.cbSize = sizeof poster_class;
    poster_class.lpfnWndProc = poster_procedure;
    poster_class.hInstance = GetModuleHandleW(nullptr);
    poster_class.lpszClassName = kPosterClass;
    RegisterClassExW(&poster_class);
    return CreateWindowExW(0, kPosterClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  }();
  return window;
}

}  // namespace

HRESULT STDMETHODCALLTYPE not_implemented() {
  return E_NOTIMPL;
}

RuntimeState& state() {
  static RuntimeState kept;
  return kept;
}

// A program that loads the stand-in has no test inside: the journal also goes, line by line, to
// the file that WEBVIEW2_STANDIN_JOURNAL names, if any.
void note(const std::string& line) {
  state().journal.push_back(line);
  static const std::wstring file = [] {
    std::wstring path(MAX_PATH, L'\0');
    const DWORD length = GetEnvironmentVariableW(L"WEBVIEW2_STANDIN_JOURNAL", path.data(),
                                                 static_cast<DWORD>(path.size()));
    // The call returns 0 for an unset variable and, if the buffer is too small, the size needed,
    // which is not below path.size(). Both give an empty path, hence no file; a value of 20
    // characters returns 20 and is kept.
    path.resize(length < path.size() ? length : 0);
    return path;
  }();
  if (!file.empty()) {
    // Opened and closed for each line, so another process can read a line as soon as note returns.
    std::ofstream(std::filesystem::path(file), std::ios::app | std::ios::binary) << line << '\n';
  }
}

std::string view_name(int id) {
  return "view " + std::to_string(id);
}

void post(std::function<void()> task) {
  auto* posted = new std::function<void()>(std::move(task));
  // Once posted, the task belongs to the window procedure; only a failed post leaves it to be
  // deleted here.
  if (!PostMessageW(poster(), kRun, 0, reinterpret_cast<LPARAM>(posted))) {
    delete posted;
    note("a task could not be posted");
  }
}

std::string utf8(const std::wstring& text) {
  if (text.empty()) {
    return {};
  }
  // The first call only measures; the second fills a string of exactly that size. The length is
  // passed explicitly, so no terminating NUL is counted.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

std::string utf8(LPCWSTR text) {
  return text == nullptr ? std::string("(null)") : utf8(std::wstring(text));
}

HRESULT give_string(const std::wstring& text, LPWSTR* out) {
  if (out == nullptr) {
    return E_POINTER;
  }
  // Room for the terminating NUL as well: "ab" takes (2 + 1) * 2 = 6 bytes.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (*out == nullptr) {
    return E_OUTOFMEMORY;
  }
  std::memcpy(*out, text.c_str(), bytes);
  return S_OK;
}

}  // namespace standin
