#include "backends/gtk/download_consent.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <system_error>
#include <utility>

#include "backends/gtk/frame_watch.hpp"
#include "backends/gtk/object_state.hpp"
#include "backends/gtk/quiet_start.hpp"
#include "backends/gtk/user_input.hpp"
#include "platform/linux/download_leftovers.hpp"
#include "platform/move_file.hpp"
#include "platform/os_error_text.hpp"
#include "window_rules/download_name.hpp"
#include "window_rules/download_source.hpp"
#include "window_rules/download_status.hpp"
#include "window_rules/page_dialogs.hpp"
#include "window_rules/view_policy.hpp"

namespace verdanta::shell::gtk {

namespace {

namespace fs = std::filesystem;

using Placed = std::function<void(WebKitDownload*, const fs::path&)>;
using Refused = std::function<void(const std::string&, const std::string&)>;

// What a view is told about its downloads.
struct PlacedWatch {
  Placed placed;
};
struct RefusedWatch {
  Refused refused;
};

// Marks a web context whose downloads are listened to.
struct ContextListened {};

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
  WebKitDownload* download = nullptr;  // owned reference
  GtkWidget* chooser = nullptr;        // a GtkFileChooserDialog
};

// A download the user started, waiting for the open dialog of its window to be answered.
struct Waiting {
  WebKitDownload* download;  // owned reference
  std::string suggested;
};

// The save dialogs of one top-level window; goes with the window, and takes its open dialog and
// its waiting downloads along.
struct WindowDialogs {
  explicit WindowDialogs(GtkWindow* of) : window(of) {}
  WindowDialogs(const WindowDialogs&) = delete;
  WindowDialogs& operator=(const WindowDialogs&) = delete;

  GtkWindow* window;
  window_rules::SaveDialogTurns turns;
  SaveDialog* open = nullptr;
  std::deque<Waiting> waiting;

  ~WindowDialogs();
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
  auto* placement = &ObjectState<Placement>::attach(download, target, part, replaces);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), placement);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), placement);
  // The empty file made here is the only thing the engine may overwrite.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, part.c_str());
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (auto* watch = ObjectState<PlacedWatch>::of(view)) {
    watch->placed(download, target);
  }
}

void show_dialog(WindowDialogs& dialogs, WebKitDownload* download, const std::string& suggested);

void close_dialog(WindowDialogs& dialogs) {
  SaveDialog* dialog = std::exchange(dialogs.open, nullptr);
  g_signal_handlers_disconnect_by_data(dialog->chooser, &dialogs);
  gtk_widget_destroy(dialog->chooser);
  g_object_unref(dialog->download);
  delete dialog;
}

// The next download that waits gets its dialog.
void next_turn(WindowDialogs& dialogs) {
  if (!dialogs.turns.answered()) {
    return;
  }
  Waiting next = std::move(dialogs.waiting.front());
  dialogs.waiting.pop_front();
  show_dialog(dialogs, next.download, next.suggested);
  g_object_unref(next.download);
}

WindowDialogs::~WindowDialogs() {
  if (open != nullptr) {
    webkit_download_cancel(open->download);
    close_dialog(*this);
  }
  for (auto& left : waiting) {
    webkit_download_cancel(left.download);
    g_object_unref(left.download);
  }
}

// The box of the dialog's buttons: the dialog decides itself when its save button takes clicks
// (once there is a name), so the quiet time holds the box around it.
GtkWidget* buttons_of(GtkWidget* chooser) {
  return gtk_widget_get_parent(
      gtk_dialog_get_widget_for_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT));
}

// The folders, the file list and the name field.
GtkWidget* chooser_widget(GtkWidget* chooser) {
  GtkWidget* found = nullptr;
  GList* children =
      gtk_container_get_children(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(chooser))));
  for (GList* it = children; it != nullptr; it = it->next) {
    if (GTK_IS_FILE_CHOOSER_WIDGET(it->data)) {
      found = GTK_WIDGET(it->data);
    }
  }
  g_list_free(children);
  return found;
}

void on_dialog_response(GtkDialog* chooser, gint response, gpointer data) {
  auto& dialogs = *static_cast<WindowDialogs*>(data);
  // Typing meant for the page may reach the dialog before its quiet time is over.
  if (response == GTK_RESPONSE_ACCEPT && is_quiet(buttons_of(GTK_WIDGET(chooser)))) {
    return;
  }
  GFile* file = response == GTK_RESPONSE_ACCEPT
                    ? gtk_file_chooser_get_file(GTK_FILE_CHOOSER(chooser))
                    : nullptr;
  char* path = file != nullptr ? g_file_get_path(file) : nullptr;
  if (path != nullptr) {
    place(dialogs.open->download, path);
  } else {
    webkit_download_cancel(dialogs.open->download);
  }
  g_free(path);
  g_clear_object(&file);
  close_dialog(dialogs);
  next_turn(dialogs);
}

// Modal to its own window only, which has a window group of its own; its default button and
// its name field take nothing for a moment, so that typing meant for the page never answers it.
void show_dialog(WindowDialogs& dialogs, WebKitDownload* download, const std::string& suggested) {
  GtkWidget* chooser = gtk_file_chooser_dialog_new(
      "Download speichern", dialogs.window, GTK_FILE_CHOOSER_ACTION_SAVE, "_Abbrechen",
      GTK_RESPONSE_CANCEL, "_Speichern", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* choice = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_do_overwrite_confirmation(choice, TRUE);
  gtk_file_chooser_set_current_folder(choice, download_folder().c_str());
  gtk_file_chooser_set_current_name(choice,
                                    window_rules::proposed_download_name(suggested).c_str());
  gtk_dialog_set_default_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
  gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
  dialogs.open = new SaveDialog{WEBKIT_DOWNLOAD(g_object_ref(download)), chooser};
  g_signal_connect(chooser, "response", G_CALLBACK(on_dialog_response), &dialogs);
  // It takes the keyboard once it is on the screen, also where no window manager gives it the
  // focus: the modal grab of its window group leaves the keys of the other windows with them.
  g_signal_connect(chooser, "map-event", G_CALLBACK(+[](GtkWidget* shown, GdkEvent*, gpointer) {
                     gtk_window_present(GTK_WINDOW(shown));
                     return FALSE;
                   }),
                   nullptr);
  gtk_widget_show(chooser);
  start_quiet(buttons_of(chooser), window_rules::kPageDialogQuiet);
  if (GtkWidget* choosing = chooser_widget(chooser)) {
    // The name field, which has the focus as the dialog appears, gets it back afterwards.
    GtkWidget* name = gtk_window_get_focus(GTK_WINDOW(chooser));
    start_quiet(choosing, window_rules::kPageDialogQuiet, [chooser, name] {
      if (name != nullptr) {
        gtk_window_set_focus(GTK_WINDOW(chooser), name);
      }
    });
  }
}

WindowDialogs& dialogs_of(GtkWindow* window) {
  if (auto* dialogs = ObjectState<WindowDialogs>::of(window)) {
    return *dialogs;
  }
  auto& dialogs = ObjectState<WindowDialogs>::attach(window, window);
  // Closing the window always works: what it still asks goes with it.
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget* gone, gpointer) {
                     ObjectState<WindowDialogs>::drop(gone);
                   }),
                   nullptr);
  return dialogs;
}

// The engine waits with the download until the user has answered.
gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  GtkWidget* toplevel = view != nullptr ? gtk_widget_get_toplevel(GTK_WIDGET(view)) : nullptr;
  if (toplevel == nullptr || !GTK_IS_WINDOW(toplevel)) {
    webkit_download_cancel(download);
    return TRUE;
  }
  auto& dialogs = dialogs_of(GTK_WINDOW(toplevel));
  const std::string name = suggested != nullptr ? suggested : "";
  if (dialogs.turns.ready()) {
    show_dialog(dialogs, download, name);
  } else {
    dialogs.waiting.push_back({WEBKIT_DOWNLOAD(g_object_ref(download)), name});
  }
  return TRUE;
}

// A download the user did not start: the engine has its name by now, which the list shows
// with the reason.
gboolean on_unasked_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (auto* watch = ObjectState<RefusedWatch>::of(view)) {
    watch->refused(window_rules::proposed_download_name(suggested != nullptr ? suggested : ""),
                   window_rules::unasked_download_text());
  }
  webkit_download_cancel(download);
  return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (!window_rules::admits_download(watched_server(view), start_of(download, view))) {
    webkit_download_cancel(download);
    return;
  }
  const bool asked = window_rules::SaveDialogTurns::user_started(user_input_of(view));
  g_signal_connect(download, "decide-destination",
                   asked ? G_CALLBACK(on_decide_destination) : G_CALLBACK(on_unasked_destination),
                   nullptr);
}

}  // namespace

void attach_download_consent(WebKitWebView* view) {
  if (watched_server(view)) {
    user_input_of(view);  // watched from now on
  }
  // Downloads arrive at the web context, which a popup shares with its opener.
  GObject* context = G_OBJECT(webkit_web_view_get_context(view));
  if (ObjectState<ContextListened>::of(context) == nullptr) {
    ObjectState<ContextListened>::attach(context);
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
  }
}

void watch_placed_downloads(WebKitWebView* view, Placed placed) {
  ObjectState<PlacedWatch>::attach(view, std::move(placed));
}

void watch_refused_downloads(WebKitWebView* view, Refused refused) {
  ObjectState<RefusedWatch>::attach(view, std::move(refused));
}

std::optional<std::string> download_failure(WebKitDownload* download) {
  const auto* placement = ObjectState<Placement>::of(download);
  return placement != nullptr ? placement->failure : std::optional<std::string>("Fehlgeschlagen");
}

}  // namespace verdanta::shell::gtk
