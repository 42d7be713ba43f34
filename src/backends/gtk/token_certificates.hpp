#pragma once

#include <string>
#include <vector>

namespace verdanta::shell::gtk {

// A certificate on a token or smart card that the system's PKCS#11 modules offer.
struct TokenCertificate {
  std::string uri;      // the certificate object's PKCS#11 URI
  std::string subject;  // its subject, as the list shows it
  std::string token;    // the token's label
};

// The user certificates on the tokens of the modules that p11-kit is configured with; the trust
// modules' anchors and certificates of authorities are left out. Talks to the modules, which may
// wait on a card reader: call it off the UI thread.
std::vector<TokenCertificate> list_token_certificates();

}  // namespace verdanta::shell::gtk
