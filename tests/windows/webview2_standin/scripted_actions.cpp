#include "scripted_actions.hpp"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime_state.hpp"
#include "standin_control.h"

namespace standin {
namespace {

constexpr UINT kPollMilliseconds = 50;

std::wstring wide(const std::string& text) {
  if (text.empty()) {
    return {};
  }
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length);
  return out;
}

std::filesystem::path actions_file() {
  std::wstring path(MAX_PATH, L'\0');
  const DWORD length = GetEnvironmentVariableW(L"WEBVIEW2_STANDIN_ACTIONS", path.data(),
                                               static_cast<DWORD>(path.size()));
  path.resize(length < path.size() ? length : 0);
  return path;
}

void carry_out(const std::string& line) {
  std::istringstream words(line);
  std::string verb;
  words >> verb;
  if (verb == "post") {
    int view = -1;
    std::string source;
    words >> view >> source;
    std::string message;
    // Skips the blanks after the source, then takes the rest of the line, so the message may
    // contain spaces.
    std::getline(words >> std::ws, message);
    standin_page_posts_message(view, wide(source).c_str(), wide(message).c_str(), TRUE);
    return;
  }
  if (verb == "navigate") {
    int view = -1;
    std::string uri;
    int user_initiated = 0;
    // If a field is missing or not a number, control falls through to the note at the end, so a
    // malformed line is reported as unknown.
    if (words >> view >> uri >> user_initiated) {
      standin_page_navigates(view, wide(uri).c_str(), user_initiated != 0 ? TRUE : FALSE);
      return;
    }
  }
  if (verb == "outcome") {
    std::string uri;
    int success = 1;
    int web_error = 0;
    int http = 0;
    if (words >> uri >> success >> web_error >> http) {
      standin_set_load_outcome(wide(uri).c_str(), success != 0 ? TRUE : FALSE, web_error, http);
      return;
    }
  }
  note("unknown scripted action: " + line);
}

// Reads what was appended since the last look; a line counts once it has its line feed.
void CALLBACK poll(HWND, UINT, UINT_PTR, DWORD) {
  static const std::filesystem::path file = actions_file();
  static std::streamoff done = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in || !in.seekg(done)) {
    return;
  }
  std::string line;
  // When getline stops at the end of the file instead of a line feed, eof is set: the half-written
  // line is left uncounted and read again at the next poll.
  while (std::getline(in, line) && !in.eof()) {
    // Counted before the carriage return is dropped: "abc\r\n" gives a size of 4, plus 1 for the
    // line feed, 5 bytes.
    done += static_cast<std::streamoff>(line.size()) + 1;
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    carry_out(line);
  }
}

}  // namespace

void follow_scripted_actions() {
  // The static initialiser makes later calls do nothing, even if the first found no file named.
  static const bool started = [] {
    return !actions_file().empty() && SetTimer(nullptr, 0, kPollMilliseconds, poll) != 0;
  }();
  (void)started;
}

}  // namespace standin
