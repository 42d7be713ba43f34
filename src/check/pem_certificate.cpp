/*
 * Describes one PEM certificate with OpenSSL, as text an administrator can read. The certificate
 * is parsed from memory, and its names, dates and fingerprint are then each turned into a string.
 * A text that is no certificate gives nothing at all, while a single field that cannot be read is
 * just left empty.
 */
#include "check/certificate_details.hpp"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <ctime>
#include <memory>
#include <string>

namespace verdanta::check {

namespace {

struct BioDeleter {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct X509Deleter {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
using Bio = std::unique_ptr<BIO, BioDeleter>;
using Certificate = std::unique_ptr<X509, X509Deleter>;

// A name in the one-line form of RFC 2253 ("CN=server,O=Example"), with UTF-8 left as it is.
std::string name_text(const X509_NAME* name) {
  const Bio out(BIO_new(BIO_s_mem()));
  if (!out || X509_NAME_print_ex(out.get(), name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB) < 0) {
    return {};
  }
  char* data = nullptr;
  const long size = BIO_get_mem_data(out.get(), &data);
  // The data belongs to the BIO, so it is copied before `out` frees it.
  return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

std::string time_text(const ASN1_TIME* time) {
  std::tm parts{};
  // The null test is needed: ASN1_TIME_to_tm() would take null for the current time and report it
  // as the certificate's.
  if (time == nullptr || ASN1_TIME_to_tm(time, &parts) != 1) {
    return {};
  }
  return validity_text(parts);
}

std::string fingerprint(const X509* certificate) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (X509_digest(certificate, EVP_sha256(), digest, &size) != 1) {
    return {};
  }
  // The buffer fits the longest digest OpenSSL knows; only the 32 bytes SHA-256 filled are passed
  // on.
  return fingerprint_text(std::span<const std::uint8_t>(digest, size));
}

}  // namespace

std::optional<ChainCertificate> describe_pem_certificate(std::string_view pem) {
  // The BIO reads `pem` in place without copying it; the explicit length means the view needs no
  // terminating null.
  const Bio in(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!in) {
    return std::nullopt;
  }
  const Certificate certificate(PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr));
  if (!certificate) {
    return std::nullopt;
  }
  // The names and times read below still belong to `certificate`, so they are turned into strings
  // while it lives.
  const X509* c = certificate.get();
  return ChainCertificate{name_text(X509_get_subject_name(c)), name_text(X509_get_issuer_name(c)),
                          time_text(X509_get0_notBefore(c)), time_text(X509_get0_notAfter(c)),
                          fingerprint(c)};
}

}  // namespace verdanta::check
