// Waits for a top-level window with the given title, prints the texts of the window and of its
// controls, one a line, and closes it; with --wait it only waits. Exits 1 when no such window
// appears within a minute.
// Usage: dialog_probe.exe [--wait] TITLE
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const std::wstring& wide) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), length,
                      nullptr, nullptr);
  return out;
}

void print_text(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  if (!text.empty()) {
    std::printf("%s\n", utf8(text).c_str());
  }
}

BOOL CALLBACK on_child(HWND child, LPARAM) {
  print_text(child);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  const bool only_wait = argc == 3 && std::string(argv[1]) == "--wait";
  if (argc != 2 && !only_wait) {
    std::fprintf(stderr, "usage: dialog_probe [--wait] TITLE\n");
    return 2;
  }
  const char* wanted = argv[argc - 1];
  const std::wstring title(wanted, wanted + std::char_traits<char>::length(wanted));
  for (int attempt = 0; attempt < 600; ++attempt) {
    if (HWND dialog = FindWindowW(nullptr, title.c_str())) {
      if (only_wait) {
        return 0;
      }
      Sleep(500);  // let the dialog finish laying out its controls
      print_text(dialog);
      EnumChildWindows(dialog, on_child, 0);
      std::fflush(stdout);
      PostMessageW(dialog, WM_CLOSE, 0, 0);
      return 0;
    }
    Sleep(100);
  }
  std::fprintf(stderr, "dialog_probe: no window titled %s\n", wanted);
  return 1;
}
