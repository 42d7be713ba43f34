#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <webkit2/webkit2.h>

#include "backends/gtk/gtk_shell.hpp"

namespace verdanta::shell::gtk {

// Serves the embedded files under the asset origin, each with its content type and the content
// policy. Must outlive every web context it is registered in.
class AssetScheme {
 public:
  AssetScheme(std::function<std::optional<AssetFile>(std::string_view)> find_asset,
              std::string content_security_policy)
      : find_asset_(std::move(find_asset)), policy_(std::move(content_security_policy)) {}

  // Registers the scheme in `context` as secure, so its pages are a secure context. With
  // `paths`, the context is served those files only; every other path is not found there.
  void register_in(WebKitWebContext* context, std::optional<std::vector<std::string>> paths);

 private:
  struct Scope;
  static void on_request(WebKitURISchemeRequest* request, gpointer scope);
  void answer(WebKitURISchemeRequest* request, const Scope& scope) const;

  std::function<std::optional<AssetFile>(std::string_view)> find_asset_;
  std::string policy_;
};

}  // namespace verdanta::shell::gtk
