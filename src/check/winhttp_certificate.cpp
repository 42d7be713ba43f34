/*
 * Describes the certificates a server presented, using the Windows certificate functions. The
 * server's own certificate is described first, then the others in the store attached to it.
 * Windows writes names in a form of its own, so they are fetched one attribute a line, taken out
 * of their quotes, escaped anew and joined with commas. A field that cannot be read becomes an
 * empty text and does not stop the rest.
 */
#include "check/winhttp_certificate.hpp"

#include <windows.h>
// After windows.h, which it needs.
#include <wincrypt.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "check/certificate_details.hpp"
#include "platform/windows/wide_text.hpp"

namespace verdanta::check {

namespace {

struct ContextFreer {
  void operator()(const CERT_CONTEXT* context) const { CertFreeCertificateContext(context); }
};
using CertificateContext = std::unique_ptr<const CERT_CONTEXT, ContextFreer>;

// Windows' short names where the one-line form of RFC 2253 that Linux shows has others.
std::wstring_view attribute_name(std::wstring_view windows) {
  if (windows == L"S") {
    return L"ST";
  }
  if (windows == L"E") {
    return L"emailAddress";
  }
  return windows;
}

// A value as Windows writes it: in quotes, with quotes inside doubled, where it holds a special
// character.
std::wstring unquoted(std::wstring_view value) {
  // The length test keeps a value that is a single quote from counting as both its opening and its
  // closing one.
  if (value.size() < 2 || value.front() != L'"' || value.back() != L'"') {
    return std::wstring(value);
  }
  std::wstring text;
  // Runs from behind the opening quote to just before the closing one and skips the second of each
  // doubled pair: "a ""b""" with its outer quotes becomes a "b".
  for (std::size_t at = 1; at + 1 < value.size(); ++at) {
    text += value[at];
    if (value[at] == L'"' && value[at + 1] == L'"') {
      ++at;
    }
  }
  return text;
}

// One "NAME=value" as RFC 2253 writes it: the value's special characters escaped, not quoted.
std::wstring attribute_text(std::wstring_view attribute) {
  // The first '=' ends the name; later ones belong to the value.
  const std::size_t equals = attribute.find(L'=');
  if (equals == std::wstring_view::npos) {
    return std::wstring(attribute);
  }
  const std::wstring value = unquoted(attribute.substr(equals + 1));
  std::wstring text(attribute_name(attribute.substr(0, equals)));
  text += L'=';
  for (std::size_t at = 0; at < value.size(); ++at) {
    const wchar_t c = value[at];
    // '#' and a space are special only at the start, a space also at the end; the characters in
    // the list below are escaped anywhere. The value #1, Ltd becomes \#1\, Ltd.
    const bool leading = at == 0 && (c == L'#' || c == L' ');
    const bool trailing = at + 1 == value.size() && c == L' ';
    if (leading || trailing || std::wstring_view(L",+\"\\<>;").find(c) != std::wstring_view::npos) {
      text += L'\\';
    }
    text += c;
  }
  return text;
}

// A name one attribute after the other from the most specific on ("CN=server,O=Example"), as
// the chain is shown on every system. Windows writes one attribute a line.
std::string name_text(CERT_NAME_BLOB& name) {
  // With one attribute a line, a comma inside a value cannot be mistaken for the end of the
  // attribute.
  constexpr DWORD kForm = CERT_X500_NAME_STR | CERT_NAME_STR_REVERSE_FLAG |
                          CERT_NAME_STR_CRLF_FLAG | CERT_NAME_STR_NO_PLUS_FLAG;
  // Without a buffer the call returns the length needed, counting the terminating null, so 1 means
  // an empty name.
  const DWORD size = CertNameToStrW(X509_ASN_ENCODING, &name, kForm, nullptr, 0);
  if (size <= 1) {
    return {};
  }
  std::wstring lines(size, L'\0');
  CertNameToStrW(X509_ASN_ENCODING, &name, kForm, lines.data(), size);
  // Cuts off the terminating null, which would otherwise end up in the last attribute.
  lines.resize(size - 1);
  std::wstring text;
  std::size_t start = 0;
  // "CN=server\r\nO=Example" has 20 characters: the first round ends at 9 and goes on at 11, the
  // second ends at 20 and sets `start` to 22, which ends the loop.
  while (start <= lines.size()) {
    std::size_t end = lines.find(L"\r\n", start);
    if (end == std::wstring::npos) {
      end = lines.size();
    }
    if (!text.empty()) {
      text += L',';
    }
    text += attribute_text(std::wstring_view(lines).substr(start, end - start));
    start = end + 2;
  }
  return platform::utf8_from_wide(text);
}

std::string time_text(const FILETIME& time) {
  SYSTEMTIME parts{};
  if (!FileTimeToSystemTime(&time, &parts)) {
    return {};
  }
  std::tm utc{};
  // std::tm counts years from 1900 and months from 0, so March 2025 is stored as 125 and 2. A
  // FILETIME here is in UTC, and no time zone is applied.
  utc.tm_year = parts.wYear - 1900;
  utc.tm_mon = parts.wMonth - 1;
  utc.tm_mday = parts.wDay;
  utc.tm_hour = parts.wHour;
  utc.tm_min = parts.wMinute;
  utc.tm_sec = parts.wSecond;
  return validity_text(utc);
}

std::string sha256_text(const CERT_CONTEXT& certificate) {
  std::uint8_t digest[32];
  DWORD size = sizeof digest;
  // Hashes the encoded certificate, its DER form. `size` goes in as the room in the buffer and
  // comes back as the digest's length.
  if (!CryptHashCertificate2(BCRYPT_SHA256_ALGORITHM, 0, nullptr, certificate.pbCertEncoded,
                             certificate.cbCertEncoded, digest, &size)) {
    return {};
  }
  return fingerprint_text(std::span<const std::uint8_t>(digest, size));
}

ChainCertificate describe(const CERT_CONTEXT& certificate) {
  // Not const, because CertNameToStrW() takes the name through a pointer to non-const.
  CERT_INFO& info = *certificate.pCertInfo;
  return ChainCertificate{name_text(info.Subject), name_text(info.Issuer),
                          time_text(info.NotBefore), time_text(info.NotAfter),
                          sha256_text(certificate)};
}

}  // namespace

PresentedChain presented_chain(const CERT_CONTEXT* server_certificate) {
  // Owned from the first line on, so the context is freed on every way out. It must not be null,
  // as it is read at once.
  const CertificateContext leaf(server_certificate);
  PresentedChain presented;
  presented.chain.push_back(describe(*leaf));
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  // Judged by this computer's clock. A date error from WinHTTP does not say which end of the
  // validity was missed; this tells not yet valid from expired.
  presented.leaf_not_yet_valid = CompareFileTime(&now, &leaf->pCertInfo->NotBefore) < 0;
  const CERT_CONTEXT* other = nullptr;
  // Each call frees the context passed back to it, so `other` needs no owner as long as the loop
  // runs until null.
  while ((other = CertEnumCertificatesInStore(leaf->hCertStore, other)) != nullptr) {
    // The store may hold the server's certificate as well, which is already first in the chain.
    // The comparison goes by issuer and serial number.
    if (!CertCompareCertificate(X509_ASN_ENCODING, leaf->pCertInfo, other->pCertInfo)) {
      presented.chain.push_back(describe(*other));
    }
  }
  return presented;
}

}  // namespace verdanta::check
