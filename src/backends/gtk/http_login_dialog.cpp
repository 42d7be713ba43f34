/*
 * Shows a modal login dialog and sees to it that its callback runs once. The fields and the
 * callback live in a state attached to the dialog widget, where the response handler finds them. A
 * response hands over the login or nothing and then destroys the dialog; if the dialog goes in
 * another way, the state's destructor answers with nothing.
 */
#include "backends/gtk/http_login_dialog.hpp"

#include <utility>

#include "backends/gtk/object_state.hpp"
#include "backends/gtk/quiet_start.hpp"
#include "window_rules/page_dialogs.hpp"

namespace verdanta::shell::gtk {

namespace {

// The dialog's fields and its answer; a dialog that goes unanswered answers nothing.
struct LoginDialog {
  LoginDialog() = default;
  // A copy would hold the callback too and answer a second time from its destructor.
  LoginDialog(const LoginDialog&) = delete;
  LoginDialog& operator=(const LoginDialog&) = delete;
  ~LoginDialog() { answer(std::nullopt); }

  GtkWidget* user = nullptr;
  GtkWidget* password = nullptr;
  GtkWidget* keep = nullptr;
  std::function<void(std::optional<LoginAnswer>)> answered;

  void answer(std::optional<LoginAnswer> login) {
    // The callback is taken out before it is called, so a repeated answer, the destructor's
    // included, finds it empty and does nothing.
    if (auto call = std::exchange(answered, {})) {
      call(std::move(login));
    }
  }
};

LoginDialog& state_of(GtkWidget* dialog) {
  return *ObjectState<LoginDialog>::of(dialog);
}

// The box around the OK button also holds Cancel, so one quiet time covers both buttons.
GtkWidget* buttons_of(GtkWidget* dialog) {
  return gtk_widget_get_parent(
      gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK));
}

void on_response(GtkDialog* dialog, gint response, gpointer) {
  // Typing meant for the page may reach the dialog before its quiet time is over.
  if (response == GTK_RESPONSE_OK && is_quiet(buttons_of(GTK_WIDGET(dialog)))) {
    // The dialog stays open with its fields as they are. Enter in a field also arrives here as OK;
    // a response other than OK is not held back.
    return;
  }
  LoginDialog& state = state_of(GTK_WIDGET(dialog));
  // Stays empty for Cancel, Esc and the close button alike.
  std::optional<LoginAnswer> login;
  if (response == GTK_RESPONSE_OK) {
    // The texts belong to the entries and are copied into the answer while the dialog still
    // exists.
    login = LoginAnswer{gtk_entry_get_text(GTK_ENTRY(state.user)),
                        gtk_entry_get_text(GTK_ENTRY(state.password)),
                        gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(state.keep)) != FALSE};
  }
  // Must come before the destroy, which would otherwise let the state's destructor answer with
  // nothing and lose the login.
  state.answer(std::move(login));
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// The server's words are plain text: never markup.
GtkWidget* line(const std::string& text) {
  GtkWidget* label = gtk_label_new(nullptr);
  gtk_label_set_text(GTK_LABEL(label), text.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  // Long words from the server wrap at about 50 characters instead of stretching the dialog.
  gtk_label_set_max_width_chars(GTK_LABEL(label), 50);
  return label;
}

GtkWidget* field(GtkGrid* grid, int row, const std::string& label_text) {
  GtkWidget* label = gtk_label_new_with_mnemonic(label_text.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 1);
  GtkWidget* entry = gtk_entry_new();
  // Enter in the field triggers the dialog's default response, which is OK.
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_widget_set_hexpand(entry, TRUE);
  // The underlined letter in the label moves the focus to this entry.
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), entry);
  gtk_grid_attach(grid, label, 0, row, 1, 1);
  gtk_grid_attach(grid, entry, 1, row, 1, 1);
  return entry;
}

}  // namespace

GtkWidget* show_login_dialog(GtkWindow* window, const window_rules::LoginDialogText& text,
                             std::function<void(std::optional<LoginAnswer>)> answered) {
  // Destroying the dialog with its parent is what brings the caller an empty answer when the
  // window closes first.
  GtkWidget* dialog = gtk_dialog_new_with_buttons(
      text.title.c_str(), window,
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      text.cancel_button.c_str(), GTK_RESPONSE_CANCEL, text.sign_in_button.c_str(), GTK_RESPONSE_OK,
      nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  auto* state = &ObjectState<LoginDialog>::attach(dialog);
  state->answered = std::move(answered);

  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk_container_set_border_width(GTK_CONTAINER(content), 12);
  gtk_box_set_spacing(GTK_BOX(content), 8);
  gtk_container_add(GTK_CONTAINER(content), line(text.asker));
  // Without words from the server the line is left out, so no empty gap shows.
  if (!text.server_words.empty()) {
    gtk_container_add(GTK_CONTAINER(content), line(text.server_words));
  }
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
  state->user = field(GTK_GRID(grid), 0, text.user_label);
  state->password = field(GTK_GRID(grid), 1, text.password_label);
  // Hides the typed characters; the input purpose below tells on-screen keyboards and input
  // methods that this is a password.
  gtk_entry_set_visibility(GTK_ENTRY(state->password), FALSE);
  gtk_entry_set_input_purpose(GTK_ENTRY(state->password), GTK_INPUT_PURPOSE_PASSWORD);
  gtk_container_add(GTK_CONTAINER(content), grid);
  state->keep = gtk_check_button_new_with_label(text.keep_label.c_str());
  gtk_container_add(GTK_CONTAINER(content), state->keep);

  g_signal_connect(dialog, "response", G_CALLBACK(on_response), nullptr);
  // It takes the keyboard once it is on the screen, also where no window manager gives it the
  // focus.
  g_signal_connect(dialog, "map-event", G_CALLBACK(+[](GtkWidget* shown, GdkEvent*, gpointer) {
                     gtk_window_present(GTK_WINDOW(shown));
                     return FALSE;
                   }),
                   nullptr);
  gtk_widget_show_all(dialog);
  gtk_widget_grab_focus(state->user);
  // Started last, so that the pause counts from when the dialog is shown.
  start_quiet(buttons_of(dialog), window_rules::kPageDialogQuiet);
  return dialog;
}

void close_login_dialog(GtkWidget* dialog) {
  // No response is sent; the empty answer comes from the state's destructor. The pointer is good
  // only until on_response() has destroyed the dialog.
  gtk_widget_destroy(dialog);
}

}  // namespace verdanta::shell::gtk
