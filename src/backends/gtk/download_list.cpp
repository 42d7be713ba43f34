#include "backends/gtk/download_list.hpp"

#include <deque>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "backends/gtk/desktop_notices.hpp"
#include "backends/gtk/download_consent.hpp"
#include "backends/gtk/object_state.hpp"
#include "backends/gtk/title_bar_button.hpp"
#include "window_rules/download_status.hpp"

namespace verdanta::shell::gtk {

namespace {

namespace fs = std::filesystem;

// A page may start any number of downloads without the user: the list keeps the newest of
// their entries only.
constexpr std::size_t kRefusedKept = 5;

struct Row;

struct List {
  GtkWidget* button;
  GtkWidget* rows;  // a vertical box, newest first
  std::function<std::string(std::string_view)> notice_title;
  std::deque<GtkWidget*> refused = {};  // their rows, oldest first
  std::set<Row*> running = {};
  // The notices of ended downloads still on the desktop.
  int notices_shown = 0;
  // Run once, when no download runs and no notice of one is shown any more.
  std::vector<std::function<void()>> after_running = {};
};

void settle(List& list) {
  if (!list.running.empty() || list.notices_shown > 0) {
    return;
  }
  for (const auto& then : std::exchange(list.after_running, {})) {
    then();
  }
}

void show_popover(List& list, bool modal) {
  GtkPopover* popover = gtk_menu_button_get_popover(GTK_MENU_BUTTON(list.button));
  gtk_popover_set_modal(popover, modal);
  gtk_popover_popup(popover);
}

// The list of a window's downloads, as its view knows it: the list belongs to the button in the
// title bar.
struct ViewList {
  List* list;
};

// One download in the list; its row's box carries it until the box is destroyed.
struct Row {
  WebKitDownload* download;  // owned reference
  fs::path target;
  List* list;
  bool cancelled_here = false;
  GtkWidget* progress = nullptr;
  GtkWidget* size = nullptr;
  GtkWidget* cancel = nullptr;
  GtkWidget* open = nullptr;
  GtkWidget* show_in_folder = nullptr;

  Row(WebKitDownload* held, fs::path to, List* in)
      : download(held), target(std::move(to)), list(in) {}
  Row(const Row&) = delete;
  Row& operator=(const Row&) = delete;
  ~Row() {
    list->running.erase(this);
    g_signal_handlers_disconnect_by_data(download, this);
    g_object_unref(download);
  }
};

std::optional<std::uint64_t> total_of(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  const guint64 length = response != nullptr ? webkit_uri_response_get_content_length(response) : 0;
  return length != 0 ? std::optional<std::uint64_t>(length) : std::nullopt;
}

void on_progress(WebKitDownload* download, guint64, gpointer data) {
  auto* row = static_cast<Row*>(data);
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(row->progress),
                                webkit_download_get_estimated_progress(download));
  gtk_label_set_text(GTK_LABEL(row->size), window_rules::download_size_text(
                                               webkit_download_get_received_data_length(download),
                                               total_of(download), false)
                                               .c_str());
}

// Tells the desktop how a download ended, unless the user cancelled it in the list; a click on
// the notice shows the list.
void send_notice(const Row& row, const std::optional<std::string>& failure) {
  if (row.cancelled_here) {
    return;
  }
  auto notice = window_rules::download_notice(row.target.filename().string(), failure);
  if (row.list->notice_title) {
    notice.title = row.list->notice_title(notice.title);
  }
  // A notice withdrawn with its window never closes here, so the list is still there when it does.
  ++row.list->notices_shown;
  send_desktop_notice(
      row.list->button, notice, [list = row.list] { show_popover(*list, true); },
      [list = row.list] {
        --list->notices_shown;
        settle(*list);
      });
}

void stop_running(Row* row) {
  if (row->list->running.erase(row) != 0) {
    settle(*row->list);
  }
}

// Comes after the file has taken its chosen name, or after it failed to.
void on_finished(WebKitDownload* download, gpointer data) {
  auto* row = static_cast<Row*>(data);
  gtk_widget_hide(row->cancel);
  const auto failure = download_failure(download);
  send_notice(*row, failure);
  stop_running(row);
  if (failure) {
    gtk_widget_hide(row->progress);
    gtk_label_set_text(GTK_LABEL(row->size), failure->c_str());
    return;
  }
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(row->progress), 1.0);
  gtk_widget_hide(row->progress);
  gtk_label_set_text(GTK_LABEL(row->size), window_rules::download_size_text(
                                               webkit_download_get_received_data_length(download),
                                               total_of(download), true)
                                               .c_str());
  gtk_widget_show(row->open);
  gtk_widget_show(row->show_in_folder);
}

void launch(const fs::path& file) {
  char* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
  if (uri != nullptr) {
    // A file without an application for it stays where it is; the list still shows it.
    g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
  }
  g_free(uri);
}

GtkWidget* button_for(const char* text, GCallback clicked, Row* row) {
  GtkWidget* button = gtk_button_new_with_label(text);
  g_signal_connect_swapped(button, "clicked", clicked, row);
  return button;
}

GtkWidget* label_new(const std::string& text, bool dim) {
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  if (dim) {
    gtk_style_context_add_class(gtk_widget_get_style_context(label), "dim-label");
  } else {
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 40);
  }
  return label;
}

GtkWidget* row_new(List* list, WebKitDownload* download, const fs::path& target) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  auto* row = &ObjectState<Row>::attach(box, WEBKIT_DOWNLOAD(g_object_ref(download)), target, list);
  GtkWidget* name = label_new(target.filename().string(), false);
  row->progress = gtk_progress_bar_new();
  row->size = label_new(window_rules::size_text(0), true);
  row->cancel = button_for("Abbrechen", G_CALLBACK(+[](Row* r) {
                             r->cancelled_here = true;
                             webkit_download_cancel(r->download);
                           }),
                           row);
  row->open = button_for("Öffnen", G_CALLBACK(+[](Row* r) { launch(r->target); }), row);
  row->show_in_folder = button_for(
      "Im Ordner zeigen", G_CALLBACK(+[](Row* r) { launch(r->target.parent_path()); }), row);

  GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_halign(buttons, GTK_ALIGN_END);
  for (GtkWidget* button : {row->cancel, row->open, row->show_in_folder}) {
    gtk_container_add(GTK_CONTAINER(buttons), button);
  }
  for (GtkWidget* part : {name, row->progress, row->size, buttons}) {
    gtk_container_add(GTK_CONTAINER(box), part);
  }
  gtk_widget_show_all(box);
  gtk_widget_hide(row->open);
  gtk_widget_hide(row->show_in_folder);

  list->running.insert(row);
  g_signal_connect(download, "received-data", G_CALLBACK(on_progress), row);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), row);
  // The download may outlive its row: the row lets go of it as the box goes.
  g_signal_connect(box, "destroy",
                   G_CALLBACK(+[](GtkWidget* gone, gpointer) { ObjectState<Row>::drop(gone); }),
                   nullptr);
  return box;
}

void add_row(List& list, GtkWidget* row) {
  gtk_box_pack_start(GTK_BOX(list.rows), row, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(list.rows), row, 0);
  gtk_widget_show(list.button);
}

// A download that got no dialog, with its name and why; the button shows, the list stays shut,
// so that a page that keeps trying does not keep opening it.
void add_refused(List& list, const std::string& name, const std::string& reason) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_container_add(GTK_CONTAINER(box), label_new(name, false));
  gtk_container_add(GTK_CONTAINER(box), label_new(reason, true));
  gtk_widget_show_all(box);
  add_row(list, box);
  list.refused.push_back(box);
  if (list.refused.size() > kRefusedKept) {
    gtk_widget_destroy(list.refused.front());
    list.refused.pop_front();
  }
}

List* list_of(WebKitWebView* view) {
  const auto* known = ObjectState<ViewList>::of(view);
  return known != nullptr ? known->list : nullptr;
}

}  // namespace

void attach_download_list(GtkHeaderBar* title_bar, WebKitWebView* view,
                          std::function<std::string(std::string_view)> notice_title) {
  GtkWidget* rows = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_size_request(rows, 320, -1);
  gtk_widget_show(rows);
  GtkWidget* button = title_bar_button_new("folder-download-symbolic", "Downloads", rows);
  gtk_header_bar_pack_end(title_bar, button);

  auto* list = &ObjectState<List>::attach(button, button, rows, std::move(notice_title));
  ObjectState<ViewList>::attach(view, list);
  list_downloads_of(view, view);
  // The popover a new download opens leaves the keys to the page, so a click into the page
  // closes it, as any other click outside a popover would.
  g_signal_connect(
      view, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton*, gpointer data) {
        auto* shown = static_cast<List*>(data);
        gtk_popover_popdown(gtk_menu_button_get_popover(GTK_MENU_BUTTON(shown->button)));
        return FALSE;
      }),
      list);
}

std::size_t running_downloads(WebKitWebView* view) {
  const auto* list = list_of(view);
  return list == nullptr ? 0 : list->running.size();
}

void cancel_downloads(WebKitWebView* view) {
  auto* list = list_of(view);
  if (list == nullptr) {
    return;
  }
  for (Row* row : std::set(list->running)) {
    row->cancelled_here = true;
    webkit_download_cancel(row->download);
  }
}

void after_downloads(WebKitWebView* view, std::function<void()> then) {
  auto* list = list_of(view);
  if (list == nullptr) {
    then();
    return;
  }
  list->after_running.push_back(std::move(then));
  settle(*list);
}

void list_downloads_of(WebKitWebView* window_view, WebKitWebView* view) {
  auto* list = list_of(window_view);
  if (list == nullptr) {
    return;
  }
  watch_placed_downloads(view, [list](WebKitDownload* download, const fs::path& target) {
    add_row(*list, row_new(list, download, target));
    // Open without taking the keys from the page.
    show_popover(*list, false);
  });
  watch_refused_downloads(view, [list](const std::string& name, const std::string& reason) {
    add_refused(*list, name, reason);
  });
}

}  // namespace verdanta::shell::gtk
