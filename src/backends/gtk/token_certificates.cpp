#include "backends/gtk/token_certificates.hpp"

#include <gio/gio.h>
#include <p11-kit/p11-kit.h>
#include <p11-kit/uri.h>

#include <cstdlib>
#include <optional>

namespace verdanta::shell::gtk {

namespace {

constexpr CK_ULONG kAuthorityCategory = 2;

// One object on a token, seen through an open session.
struct Object {
  CK_FUNCTION_LIST* module;
  CK_SESSION_HANDLE session;
  CK_OBJECT_HANDLE handle;
};

// One attribute of the object; nothing when it has none.
std::optional<std::string> attribute(const Object& object, CK_ATTRIBUTE_TYPE type) {
  CK_FUNCTION_LIST* module = object.module;
  const CK_SESSION_HANDLE session = object.session;
  const CK_OBJECT_HANDLE handle = object.handle;
  CK_ATTRIBUTE value{type, nullptr, 0};
  if (module->C_GetAttributeValue(session, handle, &value, 1) != CKR_OK ||
      value.ulValueLen == CK_UNAVAILABLE_INFORMATION) {
    return std::nullopt;
  }
  std::string bytes(value.ulValueLen, '\0');
  value.pValue = bytes.data();
  if (module->C_GetAttributeValue(session, handle, &value, 1) != CKR_OK) {
    return std::nullopt;
  }
  bytes.resize(value.ulValueLen);
  return bytes;
}

bool is_authority(const Object& object) {
  const auto category = attribute(object, CKA_CERTIFICATE_CATEGORY);
  CK_ULONG value = 0;
  if (!category || category->size() != sizeof value) {
    return false;
  }
  category->copy(reinterpret_cast<char*>(&value), sizeof value);
  return value == kAuthorityCategory;
}

// The subject of a DER certificate as GLib names it; "" when it does not parse.
std::string subject_of(const std::string& der) {
  gchar* base64 = g_base64_encode(reinterpret_cast<const guchar*>(der.data()), der.size());
  const std::string pem =
      std::string("-----BEGIN CERTIFICATE-----\n") + base64 + "\n-----END CERTIFICATE-----\n";
  g_free(base64);
  GTlsCertificate* certificate = g_tls_certificate_new_from_pem(pem.c_str(), -1, nullptr);
  if (certificate == nullptr) {
    return "";
  }
  gchar* subject = g_tls_certificate_get_subject_name(certificate);
  std::string result = subject != nullptr ? subject : "";
  g_free(subject);
  g_object_unref(certificate);
  return result;
}

// The URI of a certificate: its token and the attributes that its key shares with it.
std::string uri_of(const CK_TOKEN_INFO& token, std::string& id, std::string& label) {
  P11KitUri* uri = p11_kit_uri_new();
  *p11_kit_uri_get_token_info(uri) = token;
  CK_OBJECT_CLASS certificate_class = CKO_CERTIFICATE;
  CK_ATTRIBUTE kind{CKA_CLASS, &certificate_class, sizeof certificate_class};
  p11_kit_uri_set_attribute(uri, &kind);
  // A key belongs to its certificate by the id; only without one does the label stand in.
  CK_ATTRIBUTE name = id.empty() ? CK_ATTRIBUTE{CKA_LABEL, label.data(), label.size()}
                                 : CK_ATTRIBUTE{CKA_ID, id.data(), id.size()};
  p11_kit_uri_set_attribute(uri, &name);
  char* text = nullptr;
  std::string result;
  if (p11_kit_uri_format(uri, P11_KIT_URI_FOR_OBJECT_ON_TOKEN, &text) == P11_KIT_URI_OK) {
    result = text;
  }
  std::free(text);
  p11_kit_uri_free(uri);
  return result;
}

// The token's label, which the token info pads with spaces.
std::string token_label_of(const CK_TOKEN_INFO& token) {
  const auto* begin = reinterpret_cast<const char*>(token.label);
  std::string label(begin, sizeof token.label);
  label.erase(label.find_last_not_of(' ') + 1);
  return label;
}

// The X.509 certificates of `token` in `slot`, without logging in: a card's certificates are
// public, only its keys are not.
void list_token(CK_FUNCTION_LIST* module, CK_SLOT_ID slot, const CK_TOKEN_INFO& token,
                std::vector<TokenCertificate>& certificates) {
  CK_SESSION_HANDLE session = 0;
  if (module->C_OpenSession(slot, CKF_SERIAL_SESSION, nullptr, nullptr, &session) != CKR_OK) {
    return;
  }
  CK_OBJECT_CLASS certificate_class = CKO_CERTIFICATE;
  CK_CERTIFICATE_TYPE x509 = CKC_X_509;
  CK_ATTRIBUTE match[] = {{CKA_CLASS, &certificate_class, sizeof certificate_class},
                          {CKA_CERTIFICATE_TYPE, &x509, sizeof x509}};
  std::vector<CK_OBJECT_HANDLE> found;
  if (module->C_FindObjectsInit(session, match, 2) == CKR_OK) {
    CK_OBJECT_HANDLE batch[32];
    CK_ULONG count = 0;
    while (module->C_FindObjects(session, batch, 32, &count) == CKR_OK && count > 0) {
      found.insert(found.end(), batch, batch + count);
    }
    module->C_FindObjectsFinal(session);
  }
  for (const CK_OBJECT_HANDLE handle : found) {
    const Object object{module, session, handle};
    auto id = attribute(object, CKA_ID).value_or("");
    auto label = attribute(object, CKA_LABEL).value_or("");
    const auto value = attribute(object, CKA_VALUE);
    if (!value || is_authority(object) || (id.empty() && label.empty())) {
      continue;
    }
    auto uri = uri_of(token, id, label);
    if (!uri.empty()) {
      certificates.push_back({std::move(uri), subject_of(*value), token_label_of(token)});
    }
  }
  module->C_CloseSession(session);
}

void list_module(CK_FUNCTION_LIST* module, std::vector<TokenCertificate>& certificates) {
  CK_ULONG count = 0;
  if (module->C_GetSlotList(CK_TRUE, nullptr, &count) != CKR_OK || count == 0) {
    return;
  }
  std::vector<CK_SLOT_ID> slots(count);
  if (module->C_GetSlotList(CK_TRUE, slots.data(), &count) != CKR_OK) {
    return;
  }
  slots.resize(count);
  for (const CK_SLOT_ID slot : slots) {
    CK_TOKEN_INFO token{};
    if (module->C_GetTokenInfo(slot, &token) == CKR_OK &&
        (token.flags & CKF_TOKEN_INITIALIZED) != 0) {
      list_token(module, slot, token, certificates);
    }
  }
}

}  // namespace

std::vector<TokenCertificate> list_token_certificates() {
  CK_FUNCTION_LIST** modules = p11_kit_modules_load_and_initialize(0);
  if (modules == nullptr) {
    return {};
  }
  std::vector<TokenCertificate> certificates;
  for (CK_FUNCTION_LIST** module = modules; *module != nullptr; ++module) {
    // The trust modules hold the system's anchors, which sign nobody in.
    char* trust = p11_kit_config_option(*module, "trust-policy");
    const bool anchors = trust != nullptr && std::string_view(trust) == "yes";
    std::free(trust);
    if (!anchors) {
      list_module(*module, certificates);
    }
  }
  p11_kit_modules_finalize_and_release(modules);
  return certificates;
}

}  // namespace verdanta::shell::gtk
