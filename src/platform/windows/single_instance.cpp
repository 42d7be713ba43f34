#include "platform/windows/single_instance.hpp"

#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include "platform/hand_over.hpp"
#include "platform/os_error_text.hpp"

namespace verdanta::platform {

namespace {

constexpr DWORD kPipeMode =
    PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS;

Error failure(const char* what) {
  return fail(std::string("Der Programmstart konnte nicht abgestimmt werden (") + what +
              "): " + platform::os_error_text(static_cast<int>(GetLastError())));
}

// The user's SID as text, so that two users of one machine never share a pipe name.
std::wstring user_sid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    return L"unknown";
  }
  alignas(TOKEN_USER) BYTE buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  DWORD size = 0;
  std::wstring text = L"unknown";
  wchar_t* sid = nullptr;
  if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) &&
      ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &sid)) {
    text = sid;
    LocalFree(sid);
  }
  CloseHandle(token);
  return text;
}

// Named pipes are machine-wide; the session id and the user keep them per logon session.
std::wstring pipe_name(std::wstring_view application_id) {
  DWORD session = 0;
  ProcessIdToSessionId(GetCurrentProcessId(), &session);
  return L"\\\\.\\pipe\\" + std::wstring(application_id) + L"-" + user_sid() + L"-" +
         std::to_wstring(session);
}

HANDLE create_pipe(const std::wstring& name, bool first) {
  return CreateNamedPipeW(name.c_str(),
                          PIPE_ACCESS_INBOUND | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0),
                          kPipeMode, PIPE_UNLIMITED_INSTANCES, 0, 4096, 0, nullptr);
}

// The first process may not have made its pipe yet, or be busy with another start: tries for a
// few seconds.
Result<void> hand_over_to_first(const std::wstring& name, std::string_view message) {
  HANDLE pipe = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 50 && pipe == INVALID_HANDLE_VALUE; ++attempt) {
    pipe = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_PIPE_BUSY) {
        WaitNamedPipeW(name.c_str(), 100);
      } else {
        Sleep(100);
      }
    }
  }
  if (pipe == INVALID_HANDLE_VALUE) {
    return failure("Übergabe");
  }
  // Only a process that the user has just started may pass the right to come to the front on.
  ULONG first = 0;
  if (GetNamedPipeServerProcessId(pipe, &first)) {
    AllowSetForegroundWindow(first);
  }
  DWORD written = 0;
  const BOOL sent =
      WriteFile(pipe, message.data(), static_cast<DWORD>(message.size()), &written, nullptr);
  CloseHandle(pipe);
  if (!sent) {
    return failure("Übergabe");
  }
  return {};
}

}  // namespace

SingleInstance::SingleInstance(void* mutex, void* first_pipe, std::wstring pipe_name)
    : mutex_(mutex), first_pipe_(first_pipe), pipe_name_(std::move(pipe_name)) {}

Result<std::unique_ptr<SingleInstance>> SingleInstance::claim(std::wstring_view application_id,
                                                              std::string_view hand_over) {
  // "Local\" is the namespace of the logon session.
  const std::wstring mutex_name = L"Local\\" + std::wstring(application_id) + L".instance";
  const std::wstring name = pipe_name(application_id);
  HANDLE mutex = CreateMutexW(nullptr, TRUE, mutex_name.c_str());
  if (mutex == nullptr) {
    return failure("Sperre");
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    if (Result<void> handed = hand_over_to_first(name, hand_over); !handed) {
      return fail(handed.error());
    }
    return std::unique_ptr<SingleInstance>();
  }
  // Made before anyone can find the mutex taken, and refused if another process got the name
  // first.
  HANDLE pipe = create_pipe(name, true);
  if (pipe == INVALID_HANDLE_VALUE) {
    Error error = failure("Übergabe");
    CloseHandle(mutex);
    return error;
  }
  return std::unique_ptr<SingleInstance>(new SingleInstance(mutex, pipe, name));
}

void SingleInstance::listen(std::function<void(std::string message)> on_hand_over) {
  listener_ = std::thread([this, on_hand_over = std::move(on_hand_over)] {
    HANDLE pipe = first_pipe_;
    first_pipe_ = nullptr;
    while (pipe != INVALID_HANDLE_VALUE) {
      std::string message;
      // A later start that connected before the wait, or even wrote and left, is read all the
      // same: what it wrote stays in the pipe until read.
      if (ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED ||
          GetLastError() == ERROR_NO_DATA) {
        char buffer[4096];
        DWORD got = 0;
        for (;;) {
          const BOOL read = ReadFile(pipe, buffer, sizeof buffer, &got, nullptr);
          if (!read && GetLastError() != ERROR_MORE_DATA) {
            break;
          }
          if (message.size() <= kHandOverLimit) {
            message.append(buffer, got);
          }
        }
      }
      DisconnectNamedPipe(pipe);
      CloseHandle(pipe);
      if (stopping_) {
        return;
      }
      if (message.size() <= kHandOverLimit) {
        on_hand_over(std::move(message));
      }
      pipe = create_pipe(pipe_name_, false);
    }
  });
}

SingleInstance::~SingleInstance() {
  stop_listening();
  if (first_pipe_ != nullptr) {
    CloseHandle(first_pipe_);
  }
  ReleaseMutex(mutex_);
  CloseHandle(mutex_);
}

void SingleInstance::stop_listening() {
  stopping_ = true;
  if (listener_.joinable()) {
    // Wakes the listener from its wait for the next start; between two pipe instances it may
    // take a moment to be reachable.
    for (int attempt = 0; attempt < 100; ++attempt) {
      HANDLE wake =
          CreateFileW(pipe_name_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
      if (wake != INVALID_HANDLE_VALUE) {
        CloseHandle(wake);
        break;
      }
      Sleep(10);
    }
    listener_.join();
  }
}

}  // namespace verdanta::platform
