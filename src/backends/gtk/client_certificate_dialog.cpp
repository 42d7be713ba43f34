/*
 * Builds the two dialogs for signing in with a client certificate: a list of certificates with a
 * way to a PKCS#12 file, and a hidden entry for a PIN or password. The callback given to either
 * one sits in an Asking attached to the dialog, where the response handlers find it. The first
 * answer empties it, so the nothing that "destroy" reports counts just for a dialog closed
 * unanswered. Hence a handler has to answer before it destroys the dialog. Responses during the
 * quiet time are dropped, except closing the window.
 */
#include "backends/gtk/client_certificate_dialog.hpp"

#include "backends/gtk/object_state.hpp"
#include "backends/gtk/quiet_start.hpp"
#include "window_rules/page_dialogs.hpp"

namespace verdanta::shell::gtk {

namespace {

using window_rules::ClientCertificateChoice;

// GTK's own response ids are negative, so a positive one cannot clash with them.
enum Response { kFromFile = 1 };

// Reaches the button row through the Cancel button, so it needs a dialog that has one, as those of
// page_dialog do. The quiet time is kept on this row: show_quietly starts it, and the response
// handlers ask for it.
GtkWidget* buttons_of(GtkWidget* dialog) {
  return gtk_widget_get_parent(
      gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL));
}

// A dialog a page caused: modal to its window, quiet for a moment.
GtkWidget* page_dialog(GtkWindow* parent, const char* title, const char* accept) {
  GtkWidget* dialog = gtk_dialog_new_with_buttons(
      title, parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), "Abbrechen",
      GTK_RESPONSE_CANCEL, accept, GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_container_set_border_width(GTK_CONTAINER(dialog), 12);
  gtk_box_set_spacing(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), 12);
  return dialog;
}

GtkWidget* wrapped_label(const std::string& text) {
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  return label;
}

void show_quietly(GtkWidget* dialog) {
  gtk_widget_show_all(dialog);
  start_quiet(buttons_of(dialog), window_rules::kPageDialogQuiet);
}

// What one dialog answers; lives as long as its dialog.
template <typename Answer>
struct Asking {
  std::function<void(std::optional<Answer>)> done;

  void answer(std::optional<Answer> answer) {
    // Emptied before the call, so an answer that comes while `done` runs, or after it, finds
    // nothing to call. An accepted row thus reports its choice, and the nothing from "destroy"
    // right after is dropped.
    if (auto call = std::exchange(done, nullptr)) {
      call(std::move(answer));
    }
  }
};

// The file chooser a certificate dialog opened, which goes with the dialog.
struct FileChooser {
  explicit FileChooser(GtkFileChooserNative* opened) : chooser(opened) {}
  FileChooser(const FileChooser&) = delete;
  FileChooser& operator=(const FileChooser&) = delete;
  ~FileChooser() {
    // Destroying a native dialog takes it off the screen but drops no reference, so the one from
    // gtk_file_chooser_native_new is released separately.
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(chooser));
    g_object_unref(chooser);
  }

  GtkFileChooserNative* chooser;  // owned reference
};

// The certificate a row of the list stands for.
struct RowCertificate {
  // PKCS#11 URI; becomes the `location` of the choice when the row is accepted.
  std::string uri;
};

// A dialog destroyed unanswered, with its window or its request, answers nothing.
template <typename Answer>
void attach_asking(GtkWidget* dialog, std::function<void(std::optional<Answer>)> done) {
  auto* asking = &ObjectState<Asking<Answer>>::attach(dialog, std::move(done));
  g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     static_cast<Asking<Answer>*>(data)->answer(std::nullopt);
                   }),
                   asking);
}

// `Answer` must be the type the dialog was set up with, as the state is looked up by it:
// ClientCertificateChoice for the list, std::string for the secret.
template <typename Answer>
Asking<Answer>& asking_of(GtkWidget* dialog) {
  return *ObjectState<Asking<Answer>>::of(dialog);
}

void on_file_picked(GtkNativeDialog* chooser, gint response, gpointer dialog) {
  gchar* file = response == GTK_RESPONSE_ACCEPT
                    ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser))
                    : nullptr;
  if (file == nullptr) {
    return;  // back to the list
  }
  // Answered before the dialog is destroyed; the other way round "destroy" would report nothing
  // first and the picked file would be lost.
  asking_of<ClientCertificateChoice>(GTK_WIDGET(dialog))
      .answer(ClientCertificateChoice{ClientCertificateChoice::Source::file, file});
  g_free(file);
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Lets the user pick a PKCS#12 file, modal to the certificate dialog, and goes with it.
void pick_file(GtkWidget* dialog) {
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new("Zertifikatsdatei wählen", GTK_WINDOW(dialog),
                                  GTK_FILE_CHOOSER_ACTION_OPEN, "Öffnen", "Abbrechen");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, "Zertifikatsdateien (PKCS#12)");
  gtk_file_filter_add_pattern(filter, "*.p12");
  gtk_file_filter_add_pattern(filter, "*.pfx");
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
  g_signal_connect(chooser, "response", G_CALLBACK(on_file_picked), dialog);
  ObjectState<FileChooser>::attach(dialog, chooser);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

void on_certificate_response(GtkDialog* dialog, gint response, gpointer list) {
  // Typing meant for the page may reach the dialog before its quiet time is over.
  if (response != GTK_RESPONSE_DELETE_EVENT && is_quiet(buttons_of(GTK_WIDGET(dialog)))) {
    return;
  }
  auto& asking = asking_of<ClientCertificateChoice>(GTK_WIDGET(dialog));
  if (response == GTK_RESPONSE_ACCEPT) {
    GtkListBoxRow* row = gtk_list_box_get_selected_row(GTK_LIST_BOX(list));
    // Without a selected row there is nothing to hand over, so the dialog stays open and `done`
    // stays unused.
    if (row == nullptr) {
      return;
    }
    asking.answer(ClientCertificateChoice{ClientCertificateChoice::Source::token,
                                          ObjectState<RowCertificate>::of(row)->uri});
  } else if (response == kFromFile) {
    pick_file(GTK_WIDGET(dialog));
    // The dialog stays open behind the chooser: on_file_picked answers and destroys it, or a
    // cancelled chooser leads back to the list.
    return;
  }
  // After an accepted row the answer is already out and this just closes the dialog. After Cancel
  // or closing the window, the "destroy" handler now answers with nothing.
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void on_secret_response(GtkDialog* dialog, gint response, gpointer entry) {
  // An Enter typed too early is dropped here as well: the dialog stays, with its text, and can be
  // confirmed once the quiet time is over.
  if (response != GTK_RESPONSE_DELETE_EVENT && is_quiet(buttons_of(GTK_WIDGET(dialog)))) {
    return;
  }
  auto& asking = asking_of<std::string>(GTK_WIDGET(dialog));
  if (response == GTK_RESPONSE_ACCEPT) {
    asking.answer(std::string(gtk_entry_get_text(GTK_ENTRY(entry))));
  }
  // Up to -1 means to the end of the text. This comes after the answer, which needs the text, and
  // runs on Cancel too.
  gtk_entry_buffer_delete_text(gtk_entry_get_buffer(GTK_ENTRY(entry)), 0, -1);
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace

GtkWidget* ask_for_certificate(GtkWindow* parent, const std::string& host,
                               const std::vector<TokenCertificate>& certificates,
                               std::function<void(std::optional<ClientCertificateChoice>)> done) {
  GtkWidget* dialog = page_dialog(parent, "Zertifikat wählen", "Anmelden");
  gtk_dialog_add_button(GTK_DIALOG(dialog), "Aus Datei …", kFromFile);
  // Has to be in place before a response can arrive, since the handlers look this state up on the
  // dialog.
  attach_asking(dialog, std::move(done));
  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk_box_pack_start(GTK_BOX(content), wrapped_label(window_rules::certificate_question(host)),
                     FALSE, FALSE, 0);

  GtkWidget* list = gtk_list_box_new();
  // In browse mode a click moves the selection but does not clear it. With the first row selected
  // below, accepting finds a row.
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_BROWSE);
  for (const auto& certificate : certificates) {
    // Subject "A" on token "T" reads "A – T", which tells apart equal subjects on two cards.
    const std::string text = certificate.subject + " – " + certificate.token;
    GtkWidget* row = gtk_list_box_row_new();
    GtkWidget* label = gtk_label_new(text.c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_widget_set_margin_start(label, 6);
    gtk_widget_set_margin_end(label, 6);
    gtk_widget_set_margin_top(label, 6);
    gtk_widget_set_margin_bottom(label, 6);
    gtk_container_add(GTK_CONTAINER(row), label);
    // The row gets its own state because the user answers long after this function has returned,
    // when the caller's `certificates` may be gone.
    ObjectState<RowCertificate>::attach(row, certificate.uri);
    gtk_container_add(GTK_CONTAINER(list), row);
  }
  if (certificates.empty()) {
    GtkWidget* none = wrapped_label("Auf keiner Chipkarte ist ein Zertifikat zu finden.");
    // The show_all in show_quietly does not reach the placeholder of a list box, so it is shown by
    // itself.
    gtk_widget_show(none);
    gtk_list_box_set_placeholder(GTK_LIST_BOX(list), none);
  } else {
    gtk_list_box_select_row(GTK_LIST_BOX(list),
                            gtk_list_box_get_row_at_index(GTK_LIST_BOX(list), 0));
  }
  GtkWidget* frame = gtk_frame_new(nullptr);
  gtk_container_add(GTK_CONTAINER(frame), list);
  gtk_box_pack_start(GTK_BOX(content), frame, TRUE, TRUE, 0);
  // With an empty list only the file button and Cancel can be used.
  gtk_dialog_set_response_sensitive(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT, !certificates.empty());
  g_signal_connect(dialog, "response", G_CALLBACK(on_certificate_response), list);
  show_quietly(dialog);
  return dialog;
}

GtkWidget* ask_for_secret(GtkWindow* parent, const std::string& question,
                          const std::string& problem,
                          std::function<void(std::optional<std::string>)> done) {
  GtkWidget* dialog = page_dialog(parent, "Anmelden mit Zertifikat", "Anmelden");
  attach_asking(dialog, std::move(done));
  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  if (!problem.empty()) {
    gtk_box_pack_start(GTK_BOX(content), wrapped_label(problem), FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(content), wrapped_label(question), FALSE, FALSE, 0);
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_visibility(GTK_ENTRY(entry), FALSE);
  gtk_entry_set_input_purpose(GTK_ENTRY(entry), GTK_INPUT_PURPOSE_PASSWORD);
  // Enter triggers the default response that page_dialog set, GTK_RESPONSE_ACCEPT, and so passes
  // the quiet check in on_secret_response like a click.
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_box_pack_start(GTK_BOX(content), entry, FALSE, FALSE, 0);
  g_signal_connect(dialog, "response", G_CALLBACK(on_secret_response), entry);
  show_quietly(dialog);
  return dialog;
}

}  // namespace verdanta::shell::gtk
