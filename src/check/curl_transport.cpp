#include "check/curl_transport.hpp"

#include <curl/curl.h>
#include <openssl/x509_vfy.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "check/certificate_details.hpp"
#include "check/client_identity.hpp"
#include "check/http_server_check.hpp"
#include "check/proxy_choice.hpp"
#include "platform/proxy_lookup.hpp"
#include "platform/secret_store.hpp"

namespace verdanta::check {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kTotalTimeout(10000);

// curl_global_init is not thread-safe, and checks start on worker threads.
bool global_init_once() {
  static std::once_flag flag;
  static bool ready = false;
  std::call_once(flag, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ready;
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

bool append(HeaderList& list, const std::string& line) {
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (grown == nullptr) {
    return false;
  }
  static_cast<void>(list.release());
  list.reset(grown);
  return true;
}

// What the callbacks learn while the transfer runs.
struct Exchange {
  CURL* easy;
  ResponseReceiver& receiver;
  bool status_seen = false;
  bool stopped = false;
};

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::string_view line(data, size * count);
  // The empty line ends a response head; interim 1xx heads are followed by the real one.
  if (line != "\r\n" && line != "\n") {
    return size * count;
  }
  long code = 0;
  curl_easy_getinfo(exchange.easy, CURLINFO_RESPONSE_CODE, &code);
  if (code < 200 && code >= 100) {
    return size * count;
  }
  exchange.status_seen = true;
  if (!exchange.receiver.status(static_cast<int>(code))) {
    exchange.stopped = true;
    return 0;
  }
  return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  if (!exchange.receiver.chunk(std::string_view(data, size * count))) {
    exchange.stopped = true;
    return 0;
  }
  return size * count;
}

// Whether a transfer that ended with `code` ran into a time-out anywhere on its way, also one
// the operating system reported for the TCP connection.
bool timed_out(CURL* easy, CURLcode code) {
  if (code == CURLE_OPERATION_TIMEDOUT) {
    return true;
  }
  long os_error = 0;
  curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &os_error);
  return os_error == ETIMEDOUT;
}

template <class Value>
bool set(CURL* easy, CURLoption option, Value value) {
  return curl_easy_setopt(easy, option, value) == CURLE_OK;
}

// A proxy that asks for a login gets the one the desktop's settings carry in the proxy's address,
// else the one the user gave a window for that proxy and kept. libcurl tries without a login
// first and sends one only when the proxy asks.
bool log_in_to_proxy(CURL* easy, const std::string& proxy) {
  if (!set(easy, CURLOPT_PROXYAUTH, CURLAUTH_ANY)) {
    return false;
  }
  const std::optional<std::string> place = proxy_login_place(proxy);
  if (!place) {
    return true;
  }
  const std::optional<platform::KeptLogin> login = platform::find_proxy_login(*place);
  if (!login) {
    return true;
  }
  return set(easy, CURLOPT_PROXYUSERNAME, login->user.c_str()) &&
         set(easy, CURLOPT_PROXYPASSWORD, login->password.c_str());
}

// The proxy the web views would take for `url`, so that the check reaches a server exactly when
// a window can. Only this answer counts: libcurl's own reading of the proxy variables, no_proxy
// included, is switched off.
std::optional<ExchangeEnd> follow_desktop_proxy(CURL* easy, const std::string& url,
                                                Clock::time_point deadline) {
  const platform::ProxyLookup lookup = platform::desktop_proxies(url, deadline);
  switch (lookup.outcome) {
    case platform::ProxyLookup::Outcome::timed_out:
      return ExchangeEnd::timed_out;
    case platform::ProxyLookup::Outcome::failed:
      return ExchangeEnd::failed;
    case platform::ProxyLookup::Outcome::answered:
      break;
  }
  const std::optional<std::string> proxy = curl_proxy(lookup.proxies);
  if (!proxy) {
    return ExchangeEnd::failed;
  }
  if (!set(easy, CURLOPT_PROXY, proxy->c_str()) || !set(easy, CURLOPT_NOPROXY, "") ||
      !log_in_to_proxy(easy, *proxy)) {
    return ExchangeEnd::not_prepared;
  }
  return std::nullopt;
}

// The lists that a prepared handle points into; they must outlive its transfer.
struct Lists {
  HeaderList headers;
  HeaderList resolve;
};

// What every connection to `url` shares: https only over HTTP/1.1, the client's headers, the
// set-up's trust and resolver, the desktop's proxy, and what is left of the time until
// `deadline`. Gives how the exchange ends when the handle cannot be prepared.
std::optional<ExchangeEnd> prepare(CURL* e, const std::string& url, const TransportTestSetup& setup,
                                   Lists& lists, Clock::time_point deadline) {
  // Redirects are not followed, no cookie engine runs and no Accept-Encoding is sent because
  // none of these options is set.
  bool ready = append(lists.headers, "Accept: */*") && set(e, CURLOPT_URL, url.c_str()) &&
               set(e, CURLOPT_PROTOCOLS_STR, "https") &&
               set(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)) &&
               set(e, CURLOPT_USERAGENT, kUserAgent) &&
               set(e, CURLOPT_HTTPHEADER, lists.headers.get()) && set(e, CURLOPT_NOSIGNAL, 1L) &&
               set(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  // Replaces only the bundle file: the system's certificate folder stays trusted beside it.
  if (ready && !setup.extra_ca_file.empty()) {
    ready = set(e, CURLOPT_CAINFO, setup.extra_ca_file.c_str());
  }
  for (const std::string& entry : setup.resolve) {
    ready = ready && append(lists.resolve, entry);
  }
  if (ready && lists.resolve) {
    ready = set(e, CURLOPT_RESOLVE, lists.resolve.get());
  }
  if (!ready) {
    return ExchangeEnd::not_prepared;
  }
  if (const auto end = follow_desktop_proxy(e, url, deadline)) {
    return *end;
  }
  const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
  if (left <= milliseconds(0)) {
    return ExchangeEnd::timed_out;
  }
  if (!set(e, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()))) {
    return ExchangeEnd::not_prepared;
  }
  return std::nullopt;
}

// OpenSSL's verify results, which libcurl passes on, that have a name for an administrator.
TlsProblem certificate_problem(long verify_result) {
  switch (verify_result) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
      return TlsProblem::unknown_issuer;
    case X509_V_ERR_CERT_NOT_YET_VALID:
      return TlsProblem::not_yet_valid;
    case X509_V_ERR_CERT_HAS_EXPIRED:
      return TlsProblem::expired;
    case X509_V_ERR_CERT_REVOKED:
      return TlsProblem::revoked;
    // OpenSSL verifies the chain during the handshake. Where that passed, or libcurl's check
    // after it never got to read the result (X509_V_ERR_UNSPECIFIED, libcurl's "not verified
    // yet"), only libcurl's host name check can have failed.
    case X509_V_OK:
    case X509_V_ERR_UNSPECIFIED:
    case X509_V_ERR_HOSTNAME_MISMATCH:
      return TlsProblem::wrong_host;
    default:
      return TlsProblem::refused;
  }
}

// Why a transfer that got no response failed in TLS, or nothing when it failed elsewhere.
std::optional<TlsFailure> tls_failure(CURL* easy, CURLcode code, const char* error) {
  long verify_result = 0;
  curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &verify_result);
  curl_off_t tls_done = 0;
  curl_easy_getinfo(easy, CURLINFO_APPCONNECT_TIME_T, &tls_done);
  TlsFailure failure;
  failure.detail = error;
  switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION:
      failure.problem = certificate_problem(verify_result);
      return failure;
    case CURLE_SSL_CONNECT_ERROR:
      failure.problem = TlsProblem::handshake;
      return failure;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      // Under TLS 1.3 the client finishes its side first, so a server that refuses the
      // handshake (for example for want of a client certificate) says so on the first read,
      // or has already closed the connection when the request goes out.
      if (tls_done > 0) {
        failure.problem = TlsProblem::handshake;
        return failure;
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace

CurlTransport::CurlTransport() = default;

CurlTransport::CurlTransport(TransportTestSetup setup) : setup_(std::move(setup)) {}

ExchangeEnd CurlTransport::get(const std::string& url, ResponseReceiver& receiver) const {
  // The proxy look-up counts toward the exchange's total time.
  const Clock::time_point deadline = Clock::now() + kTotalTimeout;
  if (!global_init_once()) {
    return ExchangeEnd::not_prepared;
  }
  const EasyHandle easy(curl_easy_init());
  if (!easy) {
    return ExchangeEnd::not_prepared;
  }
  CURL* const e = easy.get();
  Exchange exchange{e, receiver};
  Lists lists;
  char error[CURL_ERROR_SIZE] = "";
  const bool ready = set(e, CURLOPT_HEADERFUNCTION, on_header) &&
                     set(e, CURLOPT_HEADERDATA, &exchange) &&
                     set(e, CURLOPT_WRITEFUNCTION, on_body) &&
                     set(e, CURLOPT_WRITEDATA, &exchange) && set(e, CURLOPT_ERRORBUFFER, error);
  if (!ready) {
    return ExchangeEnd::not_prepared;
  }
  if (const auto end = prepare(e, url, setup_, lists, deadline)) {
    return *end;
  }

  const CURLcode code = curl_easy_perform(e);
  if (exchange.stopped) {
    return ExchangeEnd::complete;
  }
  if (exchange.status_seen) {
    return code == CURLE_OK ? ExchangeEnd::complete : ExchangeEnd::body_broken;
  }
  if (timed_out(e, code)) {
    return ExchangeEnd::timed_out;
  }
  if (std::optional<TlsFailure>* record = receiver.tls_failure_record()) {
    *record = tls_failure(e, code, error);
    if (*record) {
      (*record)->chain = chain_as_sent(url);
    }
  }
  return ExchangeEnd::failed;
}

// A connection of its own, made only to show an administrator what the server presents: it
// verifies nothing and sends no request, and its outcome never reaches the check.
std::vector<ChainCertificate> CurlTransport::chain_as_sent(const std::string& url) const {
  const EasyHandle easy(curl_easy_init());
  Lists lists;
  if (!easy || prepare(easy.get(), url, setup_, lists, Clock::now() + kTotalTimeout).has_value()) {
    return {};
  }
  CURL* const e = easy.get();
  if (!set(e, CURLOPT_SSL_VERIFYPEER, 0L) || !set(e, CURLOPT_SSL_VERIFYHOST, 0L) ||
      !set(e, CURLOPT_CERTINFO, 1L) || !set(e, CURLOPT_CONNECT_ONLY, 1L) ||
      curl_easy_perform(e) != CURLE_OK) {
    return {};
  }
  curl_certinfo* info = nullptr;
  if (curl_easy_getinfo(e, CURLINFO_CERTINFO, &info) != CURLE_OK || info == nullptr) {
    return {};
  }
  std::vector<ChainCertificate> chain;
  for (int i = 0; i < info->num_of_certs; ++i) {
    for (const curl_slist* field = info->certinfo[i]; field != nullptr; field = field->next) {
      const std::string_view text(field->data);
      if (text.starts_with("Cert:")) {
        if (auto described = describe_pem_certificate(text.substr(5))) {
          chain.push_back(std::move(*described));
        }
      }
    }
  }
  return chain;
}

std::unique_ptr<ServerCheck> make_server_check() {
  return std::make_unique<HttpServerCheck>(std::make_shared<const CurlTransport>());
}

Result<CheckResult> diagnose_server(std::string_view address, std::optional<TlsFailure>& tls) {
  return HttpServerCheck(std::make_shared<const CurlTransport>()).run(address, tls);
}

}  // namespace verdanta::check
