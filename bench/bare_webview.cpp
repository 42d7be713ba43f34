// The yardstick for the client's start-up and memory: one GTK window with one WebKit view that
// shows the selection page, and nothing else. The page comes from the same embedded bytes, under
// the same origin and content policy, served by the client's own asset scheme, so that both
// programs load the same page the same way; what differs is everything the client adds around it.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <string_view>

#include "base/asset_origin.hpp"
#include "pages/embedded_pages.hpp"
#include "shell/gtk/asset_scheme.hpp"

namespace {

using verdanta::shell::gtk::AssetFile;

std::optional<AssetFile> embedded_page(std::string_view path) {
  const verdanta::pages::Asset* asset = verdanta::pages::find(path);
  if (asset == nullptr) {
    return std::nullopt;
  }
  return AssetFile{asset->content_type, asset->bytes};
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    g_printerr("bare_webview: no display\n");
    return 1;
  }
  verdanta::shell::gtk::AssetScheme assets(embedded_page,
                                           std::string(verdanta::pages::content_security_policy()));
  // Sandboxed like the client's views, so that the comparison holds the sandbox's cost on both
  // sides.
  webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);
  assets.register_in(webkit_web_context_get_default(), std::nullopt);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare_webview");
  gtk_window_set_default_size(GTK_WINDOW(window), 620, 760);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  const std::string address = std::string(verdanta::kAssetOrigin) + "/index.html";
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), address.c_str());
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
