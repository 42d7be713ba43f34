// The yardstick for the client's start-up and memory: one GTK window with one WebKit view that
// shows the selection page, and nothing else. The page comes from the same embedded bytes, under
// the same origin and content policy, served by the client's own asset scheme, so that both
// programs load the same page the same way; what differs is everything the client adds around it.
//
//   bare_webview            the selection page alone
//   bare_webview --probe    the same, driven by bench/probe.hpp: `open ADDRESS` opens a further
//                           window whose view has a web context and data manager of its own, in
//                           a folder of its own below $HOME, as each of the client's server
//                           windows has
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <string_view>

#include "probe.hpp"

#include "backends/gtk/asset_scheme.hpp"
#include "base/asset_origin.hpp"
#include "pages/embedded_pages.hpp"

namespace {

using verdanta::shell::AssetFile;

std::optional<AssetFile> embedded_page(std::string_view path) {
  const verdanta::pages::Asset* asset = verdanta::pages::find(path);
  if (asset == nullptr) {
    return std::nullopt;
  }
  return AssetFile{asset->content_type, asset->bytes};
}

GtkWidget* window_with(GtkWidget* view, const char* title) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), title);
  gtk_window_set_default_size(GTK_WINDOW(window), 620, 760);
  gtk_container_add(GTK_CONTAINER(window), view);
  return window;
}

// A window like a server window, without anything the client adds to it.
void open_server_window(const std::string& address,
                        const std::function<void(WebKitWebView*, std::string)>& opened) {
  static int opened_so_far = 0;
  const std::string folder =
      std::string(g_get_home_dir()) + "/bare-data/" + std::to_string(++opened_so_far);
  WebKitWebsiteDataManager* data =
      webkit_website_data_manager_new("base-data-directory", folder.c_str(), "base-cache-directory",
                                      (folder + "/cache").c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  g_object_unref(context);
  g_object_unref(data);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), address.c_str());
  gtk_widget_show_all(window_with(view, "bare server window"));
  opened(WEBKIT_WEB_VIEW(view), "");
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

  GtkWidget* view = webkit_web_view_new();
  GtkWidget* window = window_with(view, "bare_webview");
  if (argc == 2 && std::string_view(argv[1]) == "--probe") {
    verdanta::bench::start_probe({.open = open_server_window, .checks = {}, .time_state = {}});
  }
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  const std::string address = std::string(verdanta::kAssetOrigin) + "/index.html";
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), address.c_str());
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
