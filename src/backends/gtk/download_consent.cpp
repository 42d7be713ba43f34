#include "backends/gtk/download_consent.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "backends/gtk/frame_watch.hpp"
#include "platform/linux/download_leftovers.hpp"
#include "platform/move_file.hpp"
#include "platform/os_error_text.hpp"
#include "window_rules/download_name.hpp"
#include "window_rules/download_source.hpp"
#include "window_rules/download_status.hpp"

namespace verdanta::shell::gtk {

namespace {

namespace fs = std::filesystem;

constexpr auto kListeningKey = "verdanta-download-listening";
constexpr auto kPlacementKey = "verdanta-download-placement";
constexpr auto kPlacedKey = "verdanta-download-placed";

using Placed = std::function<void(WebKitDownload*, const fs::path&)>;

// Where a download the user has placed goes: the engine writes `part`, which becomes `target`
// once the download is complete.
struct Placement {
  fs::path target;
  fs::path part;
  bool replaces = false;  // the dialog asked about an existing file of that name
  std::optional<std::string> failure = std::nullopt;
};

// The save dialog of one download, open until the user answers or its window goes.
struct SaveDialog {
  WebKitDownload* download = nullptr;       // owned reference
  GtkFileChooserNative* chooser = nullptr;  // owned reference
  GtkWidget* parent = nullptr;
  gulong parent_destroyed = 0;
};

void report(const std::string& detail) {
  std::fprintf(stderr, "Der Download konnte nicht gespeichert werden: %s\n", detail.c_str());
}

void remove_quietly(const fs::path& file) {
  std::error_code ignored;
  fs::remove(file, ignored);
}

std::optional<std::string> header(WebKitURIRequest* request, const char* name) {
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  const char* value = headers != nullptr ? soup_message_headers_get_one(headers, name) : nullptr;
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

window_rules::DownloadStart start_of(WebKitDownload* download, WebKitWebView* view) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = webkit_uri_request_get_uri(request);
  return {.address = uri != nullptr ? uri : "",
          .referrer = header(request, "Referer"),
          // The engine says what a request was made for; a frame's own navigation says "iframe".
          .top_level_response = header(request, "Sec-Fetch-Dest") == "document",
          .server_document_shown = server_document_acts(view)};
}

fs::path download_folder() {
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  std::error_code error;
  if (folder != nullptr && fs::is_directory(folder, error)) {
    return folder;
  }
  return g_get_home_dir();
}

void on_failed(WebKitDownload*, GError* error, gpointer data) {
  using window_rules::DownloadProblem;
  const auto problem = error != nullptr && error->code == WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER
                           ? DownloadProblem::cancelled
                       : error != nullptr && error->code == WEBKIT_DOWNLOAD_ERROR_DESTINATION
                           ? DownloadProblem::destination
                           : DownloadProblem::network;
  static_cast<Placement*>(data)->failure = window_rules::download_problem_text(problem);
}

// Comes after `failed` too: then only the temporary file goes.
void on_finished(WebKitDownload*, gpointer data) {
  auto* placement = static_cast<Placement*>(data);
  if (placement->failure) {
    remove_quietly(placement->part);
    return;
  }
  if (auto moved = platform::move_file(placement->part, placement->target, placement->replaces);
      !moved) {
    report(moved.error());
    placement->failure = window_rules::download_failure_text(moved.error());
    remove_quietly(placement->part);
  }
}

void place(WebKitDownload* download, const fs::path& target) {
  std::error_code error;
  // The dialog has just asked whether to replace a file of that name, and the user agreed.
  const bool replaces = fs::exists(target, error);
  std::string part = (target.parent_path() / platform::kDownloadPartTemplate).string();
  const int fd = ::mkstemp(part.data());
  if (fd < 0) {
    report(platform::os_error_text(errno));
    webkit_download_cancel(download);
    return;
  }
  ::close(fd);
  auto* placement = new Placement{target, part, replaces};
  g_object_set_data_full(G_OBJECT(download), kPlacementKey, placement,
                         [](gpointer data) { delete static_cast<Placement*>(data); });
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), placement);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), placement);
  // The empty file made here is the only thing the engine may overwrite.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, part.c_str());
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (auto* placed = view != nullptr
                         ? static_cast<Placed*>(g_object_get_data(G_OBJECT(view), kPlacedKey))
                         : nullptr) {
    (*placed)(download, target);
  }
}

void close_dialog(SaveDialog* dialog) {
  if (dialog->parent_destroyed != 0) {
    g_signal_handler_disconnect(dialog->parent, dialog->parent_destroyed);
  }
  g_signal_handlers_disconnect_by_data(dialog->chooser, dialog);
  gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(dialog->chooser));
  g_object_unref(dialog->chooser);
  g_object_unref(dialog->download);
  delete dialog;
}

void on_dialog_response(GtkNativeDialog* chooser, gint response, gpointer data) {
  auto* dialog = static_cast<SaveDialog*>(data);
  GFile* file = response == GTK_RESPONSE_ACCEPT
                    ? gtk_file_chooser_get_file(GTK_FILE_CHOOSER(chooser))
                    : nullptr;
  char* path = file != nullptr ? g_file_get_path(file) : nullptr;
  if (path != nullptr) {
    place(dialog->download, path);
  } else {
    webkit_download_cancel(dialog->download);
  }
  g_free(path);
  g_clear_object(&file);
  close_dialog(dialog);
}

void on_parent_destroyed(GtkWidget*, gpointer data) {
  auto* dialog = static_cast<SaveDialog*>(data);
  webkit_download_cancel(dialog->download);
  close_dialog(dialog);
}

// The engine waits with the download until the user has answered.
gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  GtkWidget* toplevel = view != nullptr ? gtk_widget_get_toplevel(GTK_WIDGET(view)) : nullptr;
  if (toplevel == nullptr || !GTK_IS_WINDOW(toplevel)) {
    webkit_download_cancel(download);
    return TRUE;
  }
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new("Download speichern", GTK_WINDOW(toplevel),
                                  GTK_FILE_CHOOSER_ACTION_SAVE, "_Speichern", "_Abbrechen");
  GtkFileChooser* choice = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_do_overwrite_confirmation(choice, TRUE);
  gtk_file_chooser_set_current_folder(choice, download_folder().c_str());
  gtk_file_chooser_set_current_name(
      choice, window_rules::proposed_download_name(suggested != nullptr ? suggested : "").c_str());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  auto* dialog = new SaveDialog{WEBKIT_DOWNLOAD(g_object_ref(download)), chooser, toplevel};
  g_signal_connect(chooser, "response", G_CALLBACK(on_dialog_response), dialog);
  dialog->parent_destroyed =
      g_signal_connect(toplevel, "destroy", G_CALLBACK(on_parent_destroyed), dialog);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  const auto server = watched_server(view);
  if (!server || !window_rules::is_started_by_server(start_of(download, view), *server)) {
    webkit_download_cancel(download);
    return;
  }
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
}

}  // namespace

void attach_download_consent(WebKitWebView* view) {
  // Downloads arrive at the web context, which a popup shares with its opener.
  GObject* context = G_OBJECT(webkit_web_view_get_context(view));
  if (g_object_get_data(context, kListeningKey) == nullptr) {
    g_object_set_data(context, kListeningKey, GINT_TO_POINTER(1));
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
  }
}

void watch_placed_downloads(WebKitWebView* view, Placed placed) {
  g_object_set_data_full(G_OBJECT(view), kPlacedKey, new Placed(std::move(placed)),
                         [](gpointer data) { delete static_cast<Placed*>(data); });
}

std::optional<std::string> download_failure(WebKitDownload* download) {
  const auto* placement =
      static_cast<Placement*>(g_object_get_data(G_OBJECT(download), kPlacementKey));
  return placement != nullptr ? placement->failure : std::optional<std::string>("Fehlgeschlagen");
}

}  // namespace verdanta::shell::gtk
