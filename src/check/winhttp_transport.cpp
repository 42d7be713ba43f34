#include "check/winhttp_transport.hpp"

#include <windows.h>
// After windows.h, which it needs.
#include <winhttp.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cwchar>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "check/client_identity.hpp"
#include "check/http_server_check.hpp"

namespace verdanta::check {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kTotalTimeout(10000);

struct HandleCloser {
  void operator()(void* handle) const { WinHttpCloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

std::wstring wide(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

// WinHTTP knows time-outs per step only. Before each blocking step every one of them is set to
// what is left of the total, so that the exchange as a whole ends by the deadline.
bool limit_to_deadline(HINTERNET request, Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
  if (left <= 0) {
    return false;
  }
  const int each = static_cast<int>(left);
  return WinHttpSetTimeouts(request, each, each, each, each) != FALSE;
}

bool set_flags(HINTERNET request, DWORD option, DWORD flags) {
  return WinHttpSetOption(request, option, &flags, sizeof flags) != FALSE;
}

// The session follows the system's proxy settings, automatic configuration included where the
// system knows it (Windows 8.1 and later); older systems take the configured proxy.
Handle open_session() {
  const std::wstring agent = wide(kUserAgent);
  Handle session(WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                             WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) {
    session.reset(WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                              WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  }
  return session;
}

ExchangeEnd no_response() {
  return GetLastError() == ERROR_WINHTTP_TIMEOUT ? ExchangeEnd::timed_out : ExchangeEnd::failed;
}

// The announced length of the body, when the server sent one.
std::optional<std::uint64_t> content_length(HINTERNET request) {
  wchar_t text[32];
  DWORD size = sizeof text;
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX,
                           text, &size, WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;
  }
  wchar_t* end = nullptr;
  const std::uint64_t length = std::wcstoull(text, &end, 10);
  return end != text && *end == L'\0' ? std::optional(length) : std::nullopt;
}

ExchangeEnd read_body(HINTERNET request, Clock::time_point deadline, ResponseReceiver& receiver) {
  // A connection that closes early may end the body like a finished one; only the announced
  // length tells them apart.
  const std::optional<std::uint64_t> announced = content_length(request);
  std::uint64_t received = 0;
  char buffer[16384];
  for (;;) {
    DWORD got = 0;
    if (!limit_to_deadline(request, deadline) ||
        !WinHttpReadData(request, buffer, sizeof buffer, &got)) {
      return ExchangeEnd::body_broken;
    }
    if (got == 0) {
      return announced && received < *announced ? ExchangeEnd::body_broken : ExchangeEnd::complete;
    }
    received += got;
    if (!receiver.chunk(std::string_view(buffer, got))) {
      return ExchangeEnd::complete;
    }
  }
}

ExchangeEnd exchange(const std::string& url, Clock::time_point deadline,
                     ResponseReceiver& receiver) {
  const std::wstring wide_url = wide(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(wide_url.c_str(), 0, 0, &parts) || parts.nScheme != INTERNET_SCHEME_HTTPS) {
    return ExchangeEnd::not_prepared;
  }
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  const std::wstring target = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                              std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);

  const Handle session = open_session();
  if (!session) {
    return ExchangeEnd::not_prepared;
  }
  const Handle connection(WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
  const wchar_t* accept[] = {L"*/*", nullptr};
  const Handle request(connection ? WinHttpOpenRequest(connection.get(), L"GET", target.c_str(),
                                                       L"HTTP/1.1", WINHTTP_NO_REFERER, accept,
                                                       WINHTTP_FLAG_SECURE)
                                  : nullptr);
  // Redirects are not followed and no cookie is kept; WinHTTP asks for no compression unless
  // told to, and speaks HTTP/2 only when switched on.
  if (!request ||
      !set_flags(request.get(), WINHTTP_OPTION_DISABLE_FEATURE,
                 WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES) ||
      !set_flags(request.get(), WINHTTP_OPTION_REDIRECT_POLICY,
                 WINHTTP_OPTION_REDIRECT_POLICY_NEVER)) {
    return ExchangeEnd::not_prepared;
  }
  if (!limit_to_deadline(request.get(), deadline)) {
    return ExchangeEnd::timed_out;
  }
  if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA,
                          0, 0, 0)) {
    return no_response();
  }
  if (!limit_to_deadline(request.get(), deadline)) {
    return ExchangeEnd::timed_out;
  }
  if (!WinHttpReceiveResponse(request.get(), nullptr)) {
    return no_response();
  }
  DWORD status = 0;
  DWORD size = sizeof status;
  if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
    return ExchangeEnd::failed;
  }
  if (!receiver.status(static_cast<int>(status))) {
    return ExchangeEnd::complete;
  }
  return read_body(request.get(), deadline, receiver);
}

// Stands between an exchange on its own thread and the caller's receiver, which it reaches only
// until the caller has stopped waiting.
class WatchedExchange final : public ResponseReceiver {
 public:
  explicit WatchedExchange(ResponseReceiver& receiver) : receiver_(receiver) {}

  bool status(int code) override {
    const std::lock_guard lock(mutex_);
    status_seen_ = true;
    return !abandoned_ && receiver_.status(code);
  }
  bool chunk(std::string_view bytes) override {
    const std::lock_guard lock(mutex_);
    return !abandoned_ && receiver_.chunk(bytes);
  }

  void finish(ExchangeEnd end) {
    const std::lock_guard lock(mutex_);
    end_ = end;
    finished_.notify_all();
  }

  // How the exchange ended, or, once the deadline has passed, how far it had come.
  ExchangeEnd wait_until(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (finished_.wait_until(lock, deadline, [this] { return end_.has_value(); })) {
      return *end_;
    }
    abandoned_ = true;
    return status_seen_ ? ExchangeEnd::body_broken : ExchangeEnd::timed_out;
  }

 private:
  ResponseReceiver& receiver_;
  std::mutex mutex_;
  std::condition_variable finished_;
  std::optional<ExchangeEnd> end_;
  bool status_seen_ = false;
  bool abandoned_ = false;
};

}  // namespace

// WinHTTP has time-outs per step only, and not every implementation keeps to them (Wine's waits
// for a silent server as long as the server likes). So the exchange runs on a thread of its own,
// and the caller waits for it until the deadline at most; a late exchange is left to end alone.
ExchangeEnd WinHttpTransport::get(const std::string& url, ResponseReceiver& receiver) const {
  const Clock::time_point deadline = Clock::now() + kTotalTimeout;
  auto watched = std::make_shared<WatchedExchange>(receiver);
  std::thread([watched, url, deadline] {
    watched->finish(exchange(url, deadline, *watched));
  }).detach();
  return watched->wait_until(deadline);
}

std::unique_ptr<ServerCheck> make_server_check() {
  return std::make_unique<HttpServerCheck>(std::make_shared<const WinHttpTransport>());
}

// WinHTTP's transport does not yet read the TLS failure, so `tls` stays empty here.
Result<CheckResult> diagnose_server(std::string_view address, std::optional<TlsFailure>& tls) {
  return HttpServerCheck(std::make_shared<const WinHttpTransport>()).run(address, tls);
}

}  // namespace verdanta::check
