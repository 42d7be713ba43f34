#include "check/winhttp_transport.hpp"

#include <windows.h>
// After windows.h, which it needs.
#include <winhttp.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "check/client_identity.hpp"
#include "check/http_server_check.hpp"
#include "check/secure_failure.hpp"
#include "check/winhttp_certificate.hpp"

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

struct OpenRequest {
  Handle session;
  Handle connection;
  Handle request;
};

// A GET of the URL's target over a session and connection of its own; nothing where the URL is
// not HTTPS or WinHTTP could not be prepared.
std::optional<OpenRequest> open_request(const std::string& url) {
  const std::wstring wide_url = wide(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(wide_url.c_str(), 0, 0, &parts) || parts.nScheme != INTERNET_SCHEME_HTTPS) {
    return std::nullopt;
  }
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  const std::wstring target = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                              std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);

  OpenRequest open{open_session(), nullptr, nullptr};
  if (!open.session) {
    return std::nullopt;
  }
  open.connection.reset(WinHttpConnect(open.session.get(), host.c_str(), parts.nPort, 0));
  const wchar_t* accept[] = {L"*/*", nullptr};
  if (open.connection) {
    open.request.reset(WinHttpOpenRequest(open.connection.get(), L"GET", target.c_str(),
                                          L"HTTP/1.1", WINHTTP_NO_REFERER, accept,
                                          WINHTTP_FLAG_SECURE));
  }
  // Redirects are not followed and no cookie is kept; WinHTTP asks for no compression unless
  // told to, and speaks HTTP/2 only when switched on.
  if (!open.request ||
      !set_flags(open.request.get(), WINHTTP_OPTION_DISABLE_FEATURE,
                 WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES) ||
      !set_flags(open.request.get(), WINHTTP_OPTION_REDIRECT_POLICY,
                 WINHTTP_OPTION_REDIRECT_POLICY_NEVER)) {
    return std::nullopt;
  }
  return open;
}

// What WinHTTP said of a secure connection that failed.
struct SecureFailure {
  DWORD error = 0;
  // Of the secure-failure notification; none where it did not come.
  DWORD flags = 0;
};

void CALLBACK on_secure_failure(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info,
                                DWORD length) {
  if (status == WINHTTP_CALLBACK_STATUS_SECURE_FAILURE && context != 0 && info != nullptr &&
      length >= sizeof(DWORD)) {
    reinterpret_cast<SecureFailure*>(context)->flags |= *static_cast<const DWORD*>(info);
  }
}

// Keeps the secure-failure flags of the request in `failure`, which outlives the request.
bool watch_secure_failure(HINTERNET request, SecureFailure& failure) {
  DWORD_PTR context = reinterpret_cast<DWORD_PTR>(&failure);
  return WinHttpSetOption(request, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context) &&
         WinHttpSetStatusCallback(request, on_secure_failure, WINHTTP_CALLBACK_FLAG_SECURE_FAILURE,
                                  0) != WINHTTP_INVALID_STATUS_CALLBACK;
}

// The error of a call that got no response, kept where it came from TLS.
ExchangeEnd no_response(SecureFailure& failure, std::optional<SecureFailure>& secure) {
  failure.error = GetLastError();
  if (secure_failure_problem(failure.error, failure.flags, false)) {
    secure = failure;
  }
  return failure.error == ERROR_WINHTTP_TIMEOUT ? ExchangeEnd::timed_out : ExchangeEnd::failed;
}

ExchangeEnd exchange(const std::string& url, Clock::time_point deadline, ResponseReceiver& receiver,
                     std::optional<SecureFailure>& secure) {
  SecureFailure failure;
  const std::optional<OpenRequest> open = open_request(url);
  if (!open || !watch_secure_failure(open->request.get(), failure)) {
    return ExchangeEnd::not_prepared;
  }
  const Handle& request = open->request;
  if (!limit_to_deadline(request.get(), deadline)) {
    return ExchangeEnd::timed_out;
  }
  if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA,
                          0, 0, 0)) {
    return no_response(failure, secure);
  }
  if (!limit_to_deadline(request.get(), deadline)) {
    return ExchangeEnd::timed_out;
  }
  if (!WinHttpReceiveResponse(request.get(), nullptr)) {
    return no_response(failure, secure);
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

// A request of its own, made only to show an administrator what the server presents: it
// ignores the certificate's faults, sends the request but reads no response, and its outcome
// never reaches the check. The server's certificate comes first, then the others it sent.
PresentedChain chain_as_sent(const std::string& url, Clock::time_point deadline) {
  const std::optional<OpenRequest> open = open_request(url);
  if (!open ||
      !set_flags(open->request.get(), WINHTTP_OPTION_SECURITY_FLAGS,
                 SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_DATE_INVALID |
                     SECURITY_FLAG_IGNORE_CERT_CN_INVALID |
                     SECURITY_FLAG_IGNORE_CERT_WRONG_USAGE) ||
      !limit_to_deadline(open->request.get(), deadline) ||
      !WinHttpSendRequest(open->request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                          WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) {
    return {};
  }
  const CERT_CONTEXT* context = nullptr;
  DWORD size = sizeof context;
  if (!WinHttpQueryOption(open->request.get(), WINHTTP_OPTION_SERVER_CERT_CONTEXT, &context,
                          &size) ||
      context == nullptr) {
    return {};
  }
  return presented_chain(context);
}

// What an administrator learns of a secure failure, the chain read on a connection of its own.
TlsFailure diagnose(const std::string& url, const SecureFailure& secure) {
  PresentedChain presented = chain_as_sent(url, Clock::now() + kTotalTimeout);
  TlsFailure failure;
  failure.problem = secure_failure_problem(secure.error, secure.flags, presented.leaf_not_yet_valid)
                        .value_or(TlsProblem::handshake);
  char flags[16];
  std::snprintf(flags, sizeof flags, "0x%08lX", static_cast<unsigned long>(secure.flags));
  failure.detail = "WinHTTP error " + std::to_string(secure.error) +
                   (secure.flags != 0 ? std::string(", flags ") + flags : std::string());
  failure.chain = std::move(presented.chain);
  return failure;
}

// Stands between an exchange on its own thread and the caller's receiver, which it reaches only
// until the caller has stopped waiting.
class WatchedExchange final : public ResponseReceiver {
 public:
  explicit WatchedExchange(ResponseReceiver& receiver)
      : receiver_(receiver), record_(receiver.tls_failure_record()) {}

  bool wants_tls_failure() const { return record_ != nullptr; }

  bool status(int code) override {
    const std::lock_guard lock(mutex_);
    status_seen_ = true;
    return !abandoned_ && receiver_.status(code);
  }
  bool chunk(std::string_view bytes) override {
    const std::lock_guard lock(mutex_);
    return !abandoned_ && receiver_.chunk(bytes);
  }

  // How the exchange ended; a TLS failure follows with `diagnosed` where one is awaited.
  void finish(ExchangeEnd end, bool diagnosis_follows) {
    const std::lock_guard lock(mutex_);
    end_ = end;
    diagnosed_ = !diagnosis_follows;
    finished_.notify_all();
  }

  void diagnosed(TlsFailure failure) {
    const std::lock_guard lock(mutex_);
    if (!abandoned_) {
      *record_ = std::move(failure);
    }
    diagnosed_ = true;
    finished_.notify_all();
  }

  // How the exchange ended, or, once the deadline has passed, how far it had come. A diagnosis
  // of TLS has a time of its own after the exchange.
  ExchangeEnd wait_until(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (!finished_.wait_until(lock, deadline, [this] { return end_.has_value(); })) {
      abandoned_ = true;
      return status_seen_ ? ExchangeEnd::body_broken : ExchangeEnd::timed_out;
    }
    finished_.wait_until(lock, Clock::now() + kTotalTimeout, [this] { return diagnosed_; });
    abandoned_ = true;
    return *end_;
  }

 private:
  ResponseReceiver& receiver_;
  std::optional<TlsFailure>* const record_;
  std::mutex mutex_;
  std::condition_variable finished_;
  std::optional<ExchangeEnd> end_;
  bool status_seen_ = false;
  bool diagnosed_ = false;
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
    std::optional<SecureFailure> secure;
    const ExchangeEnd end = exchange(url, deadline, *watched, secure);
    const bool diagnose_tls = secure.has_value() && watched->wants_tls_failure();
    watched->finish(end, diagnose_tls);
    if (diagnose_tls) {
      watched->diagnosed(diagnose(url, *secure));
    }
  }).detach();
  return watched->wait_until(deadline);
}

std::unique_ptr<ServerCheck> make_server_check() {
  return std::make_unique<HttpServerCheck>(std::make_shared<const WinHttpTransport>());
}

Result<CheckResult> diagnose_server(std::string_view address, std::optional<TlsFailure>& tls) {
  return HttpServerCheck(std::make_shared<const WinHttpTransport>()).run(address, tls);
}

}  // namespace verdanta::check
