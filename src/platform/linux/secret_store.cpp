/*
 * Keeps logins in the desktop's secret store through libsecret and finds them again by attributes.
 * Lookups leave the user name out of the search and read it back from the item found. The store
 * calls are synchronous and block the calling thread, and their failures come out as no login or
 * as false, without the reason.
 */
#include "platform/secret_store.hpp"

#include <libsecret/secret.h>

namespace verdanta::platform {

namespace {

const SecretSchema* login_schema() {
  // SECRET_SCHEMA_NONE makes the schema's name part of each match, so changing it would hide
  // logins already kept. The nullptr entry ends the attribute list.
  static const SecretSchema schema = {"org.verdanta.Desktop.Login",
                                      SECRET_SCHEMA_NONE,
                                      {
                                          {"profile", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {"kind", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {"origin", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {"realm", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      },
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

const char* kind_of(bool proxy) {
  return proxy ? "proxy" : "server";
}

// The table has no copy or free functions and borrows both pointers, so names and values must
// outlive its last use. That is why callers hold `kind` in a local of their own.
struct Attributes {
  GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
  ~Attributes() { g_hash_table_unref(table); }
  Attributes& with(const char* name, const std::string& value) {
    g_hash_table_insert(table, const_cast<char*>(name), const_cast<char*>(value.c_str()));
    return *this;
  }
};

// The first kept login that matches: its user from the attributes, its password from the
// store, loaded only now.
std::optional<KeptLogin> first_match(Attributes& attributes) {
  GError* error = nullptr;
  // May ask the user to unlock the store. A failed search gives a null list just as an empty one
  // does, so the error is merely freed.
  GList* found = secret_password_searchv_sync(
      login_schema(), attributes.table,
      static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr,
      &error);
  g_clear_error(&error);
  std::optional<KeptLogin> login;
  for (GList* it = found; it != nullptr && !login; it = it->next) {
    auto* item = SECRET_RETRIEVABLE(it->data);
    GHashTable* kept = secret_retrievable_get_attributes(item);
    const auto* user = static_cast<const char*>(g_hash_table_lookup(kept, "user"));
    SecretValue* secret = secret_retrievable_retrieve_secret_sync(item, nullptr, nullptr);
    const char* password = secret != nullptr ? secret_value_get_text(secret) : nullptr;
    // An item without a user name or a text password is passed over. The login must be built
    // before the unref below, since `password` points into `secret`.
    if (user != nullptr && password != nullptr) {
      login = KeptLogin{user, password};
    }
    if (secret != nullptr) {
      secret_value_unref(secret);
    }
    g_hash_table_unref(kept);
  }
  g_list_free_full(found, g_object_unref);
  return login;
}

Attributes place_attributes(const LoginPlace& place, const std::string& kind) {
  Attributes attributes;
  attributes.with("profile", place.profile)
      .with("kind", kind)
      .with("origin", place.origin)
      .with("realm", place.realm);
  return attributes;
}

}  // namespace

std::optional<KeptLogin> find_login(const LoginPlace& place) {
  const std::string kind = kind_of(place.proxy);
  Attributes attributes = place_attributes(place, kind);
  return first_match(attributes);
}

bool keep_login(const LoginPlace& place, const KeptLogin& login) {
  const std::string kind = kind_of(place.proxy);
  Attributes attributes = place_attributes(place, kind);
  // One login per place: the user's new one replaces an older one under another name.
  GError* error = nullptr;
  // The table has no user yet, so this matches the place's login under whatever name; with the
  // user added first, one under another name would stay. The result is ignored, as false also
  // means that nothing was there.
  secret_password_clearv_sync(login_schema(), attributes.table, nullptr, &error);
  g_clear_error(&error);
  attributes.with("user", login.user);
  gchar* label = g_strdup_printf("Verdanta: Anmeldung bei %s", place.origin.c_str());
  const gboolean kept =
      secret_password_storev_sync(login_schema(), attributes.table, SECRET_COLLECTION_DEFAULT,
                                  label, login.password.c_str(), nullptr, &error);
  g_free(label);
  g_clear_error(&error);
  return kept != FALSE;
}

// Profile and realm are left out, so a proxy login kept under any of them matches; `proxy` must be
// the same text that was kept as the origin.
std::optional<KeptLogin> find_proxy_login(const std::string& proxy) {
  const std::string kind = kind_of(true);
  Attributes attributes;
  attributes.with("kind", kind).with("origin", proxy);
  return first_match(attributes);
}

}  // namespace verdanta::platform
