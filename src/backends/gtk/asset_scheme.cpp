/*
 * Answers page loads under the asset scheme from bytes already in memory. Registering gives each
 * web context a scope of its own, which WebKit hands back with every request from that context. A
 * request then has to pass the host check, the scope's path list and the file look-up, in that
 * order, and a miss at any of them ends in the same not-found error.
 */
#include "backends/gtk/asset_scheme.hpp"

#include <algorithm>
#include <string>

#include "base/asset_origin.hpp"

namespace verdanta::shell::gtk {
namespace {

void finish_not_found(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(WEBKIT_NETWORK_ERROR,
                                      WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST, "Not found");
  // The request does not take the error over, so it is freed here afterwards.
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// Only verdanta://app serves files; the same scheme with another host serves nothing.
bool is_asset_host(const char* uri) {
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (parsed == nullptr) {
    return false;
  }
  const char* host = g_uri_get_host(parsed);
  bool ok = host != nullptr && std::string_view(host) == kAssetHost;
  g_uri_unref(parsed);
  return ok;
}

}  // namespace

// What one web context may load from the asset origin.
struct AssetScheme::Scope {
  const AssetScheme* assets;
  std::optional<std::vector<std::string>> paths;

  bool serves(std::string_view path) const {
    // No list means no restriction, while an empty list serves nothing. Paths must match exactly:
    // "/index.html" in the list does not admit "/index.html/".
    return !paths || std::find(paths->begin(), paths->end(), path) != paths->end();
  }
};

void AssetScheme::register_in(WebKitWebContext* context,
                              std::optional<std::vector<std::string>> paths) {
  const std::string scheme(kAssetScheme);
  // The context owns the scope and deletes it through the last argument.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &AssetScheme::on_request,
                                         new Scope{this, std::move(paths)},
                                         [](gpointer scope) { delete static_cast<Scope*>(scope); });
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context), scheme.c_str());
}

void AssetScheme::on_request(WebKitURISchemeRequest* request, gpointer scope) {
  const auto* context_scope = static_cast<const Scope*>(scope);
  context_scope->assets->answer(request, *context_scope);
}

void AssetScheme::answer(WebKitURISchemeRequest* request, const Scope& scope) const {
  if (!is_asset_host(webkit_uri_scheme_request_get_uri(request))) {
    finish_not_found(request);
    return;
  }
  const char* given_path = webkit_uri_scheme_request_get_path(request);
  // A string_view must not be built from a null pointer, so a missing path becomes an empty one.
  const std::string_view path = given_path == nullptr ? std::string_view() : given_path;
  if (!scope.serves(path)) {
    finish_not_found(request);
    return;
  }
  auto file = find_asset_(path);
  if (!file) {
    finish_not_found(request);
    return;
  }
  // The stream reads the bytes in place, without copying or freeing them, so they must stay valid
  // until WebKit has read the body, after this call has returned.
  GInputStream* body = g_memory_input_stream_new_from_data(
      file->bytes.data(), static_cast<gssize>(file->bytes.size()), nullptr);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(body, static_cast<gint64>(file->bytes.size()));
  g_object_unref(body);
  // The copy supplies the terminating null that the C calls below rely on and a string_view does
  // not promise.
  const std::string content_type(file->content_type);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy", policy_.c_str());
  soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

}  // namespace verdanta::shell::gtk
