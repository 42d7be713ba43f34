// A server that signs its users in by client certificate, on the real GTK shell: the key lies on
// a software token of this process's own (its store in a temporary folder), which the system's
// PKCS#11 module list offers. Runs inside run-in-test-world.sh, which trusts the test CA.
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "missing.hpp"
#include "server_window_fixture.hpp"
#include "window_rules/client_certificate_choice.hpp"

namespace verdanta::window_rules {
namespace {

constexpr auto kChooserTitle = "Zertifikat wählen";
constexpr auto kSecretTitle = "Anmelden mit Zertifikat";
constexpr auto kPin = "4711";
constexpr auto kPassword = "Zertifikat!";

// The token and a PKCS#12 file of the same certificate, issued by the test CA; made in main()
// before the web engine's network process first reads SOFTHSM2_CONF.
fs::path world;
// The tool that failed, for the tests to name; not its command, which holds the PIN.
std::string token_problem;

bool run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

void make_token() {
  // Below TMPDIR, which the test world keeps in memory.
  std::string pattern = (fs::temp_directory_path() / "verdanta-token-XXXXXX").string();
  world = mkdtemp(pattern.data());
  const auto ca = fs::path(test::TestServer::ca_file());
  const auto key = world / "client.key";
  const auto certificate = world / "client.pem";
  fs::create_directories(world / "tokens");
  std::ofstream(world / "softhsm2.conf") << "directories.tokendir = " << (world / "tokens").string()
                                         << "\nobjectstore.backend = file\nlog.level = ERROR\n";
  setenv("SOFTHSM2_CONF", (world / "softhsm2.conf").c_str(), 1);
  std::ofstream(world / "client.ext")
      << "extendedKeyUsage=clientAuth\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature\n";
  const std::vector<std::pair<std::string, std::string>> steps = {
      {"openssl",
       "openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:prime256v1 -out " + quoted(key)},
      {"openssl", "openssl req -new -key " + quoted(key) + " -subj '/CN=Anna Beispiel' -out " +
                      quoted(world / "client.csr")},
      {"openssl", "openssl x509 -req -in " + quoted(world / "client.csr") + " -CA " + quoted(ca) +
                      " -CAkey " + quoted(ca.parent_path() / "ca.key") + " -CAcreateserial" +
                      " -CAserial " + quoted(world / "ca.srl") + " -days 2 -extfile " +
                      quoted(world / "client.ext") + " -out " + quoted(certificate)},
      {"openssl",
       "openssl pkcs8 -topk8 -nocrypt -in " + quoted(key) + " -out " + quoted(world / "client.p8")},
      {"openssl", "openssl pkcs12 -export -in " + quoted(certificate) + " -inkey " + quoted(key) +
                      " -name anna -passout pass:" + kPassword + " -out " +
                      quoted(world / "anna.p12")},
      {"softhsm2-util", "softhsm2-util --init-token --free --label Testkarte --pin " +
                            std::string(kPin) + " --so-pin 12345678"},
      {"softhsm2-util", "softhsm2-util --import " + quoted(world / "client.p8") +
                            " --token Testkarte --label anna --id 01 --pin " + kPin},
      {"p11tool", "GNUTLS_PIN=" + std::string(kPin) +
                      " p11tool --login --write --load-certificate " + quoted(certificate) +
                      " --label anna --id 01 pkcs11:token=Testkarte"},
  };
  for (const auto& [tool, command] : steps) {
    if (!run(command)) {
      token_problem = tool + " (a step of making the test token failed)";
      return;
    }
  }
}

class ClientCertificateWindow : public ServerWindowFixture {
 protected:
  void SetUp() override {
    if (!token_problem.empty()) {
      VERDANTA_MISSING(token_problem);
    }
    origin_ = "https://server.example:" + std::to_string(demanding_->port());
    start_shell();
  }

  // The profile's server window at `path`, whose load waits on the dialogs.
  void start_window(const std::string& path = "/") {
    const profiles::Profile profile{kId, "Büro", "green", origin_, ""};
    auto settings = server_window_settings(*shell_, profile, folder_ / "data");
    ASSERT_TRUE(settings);
    data_folder_ = settings.value().data_folder;
    settings.value().address = origin_ + path;
    ASSERT_TRUE(shell_->create_window(*settings).ok());
  }

  // A new program against a new server of the same host: the engine could resume a TLS session
  // of the old server without being asked for a certificate, never one of the new.
  void restart() {
    shell_.reset();
    demanding_ = demanding_server();
    origin_ = "https://server.example:" + std::to_string(demanding_->port());
    start_shell();
    start_window();
  }

  static GtkDialog* dialog_titled(const char* title) {
    GtkWindow* found = visible_window([title](GtkWindow* candidate) {
      const char* shown = gtk_window_get_title(candidate);
      return GTK_IS_DIALOG(candidate) && shown != nullptr && std::string_view(shown) == title;
    });
    return found != nullptr ? GTK_DIALOG(found) : nullptr;
  }

  static std::string texts_of(GtkDialog* dialog) {
    std::string all;
    for (const auto& text : test::visible_texts(GTK_WIDGET(dialog))) {
      all += text + "\n";
    }
    return all;
  }

  // Waits for the dialog and answers it as a user would once it takes input: a click that comes
  // while it is still quiet answers nothing.
  GtkDialog* wait_for_dialog(const char* title) {
    GtkDialog* dialog = nullptr;
    EXPECT_TRUE(pump_until([&] { return (dialog = dialog_titled(title)) != nullptr; })) << title;
    return dialog;
  }

  static void accept_when_ready(GtkDialog* dialog) {
    GtkWidget* accept = gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_ACCEPT);
    ASSERT_FALSE(gtk_widget_is_sensitive(accept)) << "the dialog takes input at once";
    g_object_ref(dialog);
    gtk_dialog_response(dialog, GTK_RESPONSE_ACCEPT);
    ASSERT_TRUE(gtk_widget_get_visible(GTK_WIDGET(dialog))) << "a quiet dialog was answered";
    ASSERT_TRUE(pump_until([&] { return gtk_widget_is_sensitive(accept); }));
    gtk_dialog_response(dialog, GTK_RESPONSE_ACCEPT);
    g_object_unref(dialog);
  }

  void type_secret(GtkDialog* dialog, const char* secret) {
    GtkWidget* entry = descendant_of_type(GTK_WIDGET(dialog), GTK_TYPE_ENTRY);
    ASSERT_NE(entry, nullptr);
    gtk_entry_set_text(GTK_ENTRY(entry), secret);
    accept_when_ready(dialog);
  }

  void choose_the_token_certificate() {
    GtkDialog* chooser = wait_for_dialog(kChooserTitle);
    ASSERT_NE(chooser, nullptr);
    const auto texts = texts_of(chooser);
    EXPECT_NE(texts.find("server.example verlangt zur Anmeldung ein Zertifikat"), std::string::npos)
        << texts;
    EXPECT_NE(texts.find("CN=Anna Beispiel – Testkarte"), std::string::npos) << texts;
    accept_when_ready(chooser);
  }

  // Answers the PIN or password dialog with `secret`; `wrong` the text it must show first.
  void give_secret(const std::string& question, const char* secret, const std::string& wrong = "") {
    GtkDialog* dialog = wait_for_dialog(kSecretTitle);
    ASSERT_NE(dialog, nullptr);
    const auto texts = texts_of(dialog);
    EXPECT_NE(texts.find(question), std::string::npos) << texts;
    EXPECT_EQ(texts.find(wrong_pin_text()) != std::string::npos ||
                  texts.find(wrong_password_text()) != std::string::npos,
              !wrong.empty())
        << texts;
    type_secret(dialog, secret);
  }

  void wait_for_server_page(const std::string& path = "/") {
    ASSERT_TRUE(pump_until([&] {
      return view() != nullptr && !webkit_web_view_is_loading(view()) &&
             signed_in_requests(path) > 0;
    }));
    EXPECT_EQ(shell_->current_address(label()), origin_ + path);
  }

  // The requests for `target` that got through the handshake, whichever host they named.
  long signed_in_requests(std::string_view target = "/") const {
    long count = 0;
    for (const auto& request : demanding_->requests()) {
      count += request.target == target;
    }
    return count;
  }

  GtkWidget* site_permissions_button() {
    return descendant_of_type(gtk_window_get_titlebar(GTK_WINDOW(window())), GTK_TYPE_MENU_BUTTON);
  }

  GtkWidget* popover_content() {
    auto* popover = gtk_menu_button_get_popover(GTK_MENU_BUTTON(site_permissions_button()));
    return gtk_bin_get_child(GTK_BIN(popover));
  }

  std::string kept_choices() const { return text_of(client_certificates_file(data_folder_)); }

  static std::unique_ptr<test::TestServer> demanding_server() {
    return std::make_unique<test::TestServer>(test::Certificate::valid,
                                              test::ClientDemand::certificate);
  }

  std::unique_ptr<test::TestServer> demanding_ = demanding_server();
};

TEST_F(ClientCertificateWindow, TokenCertificateChosenWithPinAndKeptAcrossARestart) {
  start_window();
  choose_the_token_certificate();
  give_secret(certificate_pin_question("Testkarte"), kPin);
  wait_for_server_page();
  const auto kept = kept_choices();
  EXPECT_TRUE(kept.starts_with("server.example token pkcs11:")) << kept;
  EXPECT_NE(kept.find("token=Testkarte"), std::string::npos) << kept;
  EXPECT_EQ(kept.find(kPin), std::string::npos) << "the PIN was stored: " << kept;
  EXPECT_TRUE(gtk_widget_get_visible(site_permissions_button()));
  // The server closes every connection; the next one is signed in without a question.
  webkit_web_view_load_uri(view(), (origin_ + "/links").c_str());
  wait_for_server_page("/links");
  EXPECT_EQ(dialog_titled(kSecretTitle), nullptr);

  // After a restart the kept certificate is used without the list; the PIN is asked again.
  restart();
  give_secret(certificate_pin_question("Testkarte"), kPin);
  wait_for_server_page();
  EXPECT_EQ(dialog_titled(kChooserTitle), nullptr);
}

TEST_F(ClientCertificateWindow, WrongPinAskedAgainAndCancelledShowsWhyAndTheWindowGoesOn) {
  start_window();
  choose_the_token_certificate();
  give_secret(certificate_pin_question("Testkarte"), "0000");
  GtkDialog* again = wait_for_dialog(kSecretTitle);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(texts_of(again).find(wrong_pin_text()), std::string::npos) << texts_of(again);
  GtkWidget* cancel = gtk_dialog_get_widget_for_response(again, GTK_RESPONSE_CANCEL);
  ASSERT_TRUE(pump_until([&] { return gtk_widget_is_sensitive(cancel); }));
  gtk_dialog_response(again, GTK_RESPONSE_CANCEL);
  ASSERT_TRUE(pump_until([&] { return page_title() == "Anmeldung mit Zertifikat"; }))
      << page_title();
  EXPECT_EQ(signed_in_requests(), 0);
  EXPECT_NE(window(), nullptr);

  // The window goes on: a reload asks again, and the right PIN signs in.
  webkit_web_view_reload(view());
  give_secret(certificate_pin_question("Testkarte"), kPin);
  wait_for_server_page();
}

// The file is picked in the chooser, its password asked until it is right, and after a restart
// only the password is asked.
TEST_F(ClientCertificateWindow, CertificateFileAsksForItsPasswordUntilItIsRight) {
  const auto file = (world / "anna.p12").string();
  start_window();
  GtkDialog* chooser = wait_for_dialog(kChooserTitle);
  ASSERT_NE(chooser, nullptr);
  GtkWidget* from_file = gtk_dialog_get_widget_for_response(chooser, 1);
  ASSERT_NE(from_file, nullptr);
  ASSERT_TRUE(pump_until([&] { return gtk_widget_is_sensitive(from_file); }));
  gtk_button_clicked(GTK_BUTTON(from_file));
  GtkDialog* files = wait_for_dialog("Zertifikatsdatei wählen");
  ASSERT_NE(files, nullptr);
  ASSERT_TRUE(GTK_IS_FILE_CHOOSER(files));
  gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(files), file.c_str());
  ASSERT_TRUE(pump_until([&] {
    gchar* picked = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(files));
    const bool done = picked != nullptr && file == picked;
    g_free(picked);
    return done;
  }));
  gtk_dialog_response(files, GTK_RESPONSE_ACCEPT);

  const auto question = certificate_password_question("anna.p12");
  give_secret(question, "falsch");
  give_secret(question, kPassword, wrong_password_text());
  wait_for_server_page();
  EXPECT_EQ(kept_choices(), "server.example file " + file + "\n");

  restart();
  give_secret(question, kPassword);
  wait_for_server_page();
  EXPECT_EQ(dialog_titled(kChooserTitle), nullptr);
}

// The choice is listed beside the site's decisions and forgotten with them: its line's own
// button, or "Zurücksetzen" for all.
TEST_F(ClientCertificateWindow, ResetForgetsTheChoice) {
  for (const std::size_t reset_button : {0u, 1u}) {
    SCOPED_TRACE(reset_button == 0 ? "the line's own button" : "Zurücksetzen");
    start_window();
    choose_the_token_certificate();
    give_secret(certificate_pin_question("Testkarte"), kPin);
    wait_for_server_page();
    ASSERT_TRUE(gtk_widget_get_visible(site_permissions_button()));
    EXPECT_EQ(
        test::visible_texts(popover_content()),
        (std::vector<std::string>{"Berechtigungen der Website",
                                  certificate_choice_label("server.example"), "Zurücksetzen"}));
    std::vector<GtkWidget*> buttons;
    for (GtkWidget* widget : test::visible_descendants(popover_content())) {
      if (GTK_IS_BUTTON(widget)) {
        buttons.push_back(widget);
      }
    }
    ASSERT_EQ(buttons.size(), 2u);
    gtk_button_clicked(GTK_BUTTON(buttons[reset_button]));
    EXPECT_FALSE(fs::exists(client_certificates_file(data_folder_)));
    EXPECT_FALSE(gtk_widget_get_visible(site_permissions_button()));

    // The engine's connections end with the program; the next one asks again.
    restart();
    choose_the_token_certificate();
    give_secret(certificate_pin_question("Testkarte"), kPin);
    wait_for_server_page();
    shell_.reset();
    std::filesystem::remove_all(folder_ / "data");
    start_shell();
  }
}

// A load that stops while the user is asked takes its dialog along; the window goes on.
TEST_F(ClientCertificateWindow, StoppedLoadTakesItsDialogAlong) {
  start_window();
  ASSERT_NE(wait_for_dialog(kChooserTitle), nullptr);
  webkit_web_view_stop_loading(view());
  EXPECT_TRUE(pump_until([&] { return dialog_titled(kChooserTitle) == nullptr; }));
  // Nothing was committed, so there is nothing to reload.
  webkit_web_view_load_uri(view(), (origin_ + "/").c_str());
  choose_the_token_certificate();
  give_secret(certificate_pin_question("Testkarte"), kPin);
  wait_for_server_page();
}

TEST_F(ClientCertificateWindow, ForeignFrameGetsNoDialogAndNoCertificate) {
  start_window("/iframe");
  choose_the_token_certificate();
  give_secret(certificate_pin_question("Testkarte"), kPin);
  wait_for_server_page("/iframe");
  // The frame's own handshake, for other.example, is refused without a word.
  test::pump_for(std::chrono::milliseconds(500));
  EXPECT_EQ(dialog_titled(kChooserTitle), nullptr);
  EXPECT_EQ(dialog_titled(kSecretTitle), nullptr);
  EXPECT_EQ(signed_in_requests("/frame"), 0);
  EXPECT_EQ(kept_choices().find("other.example"), std::string::npos) << kept_choices();
}

}  // namespace
}  // namespace verdanta::window_rules

int main(int argc, char** argv) {
  verdanta::window_rules::make_token();
  testing::InitGoogleTest(&argc, argv);
  const int failed = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(verdanta::window_rules::world, ignored);
  return failed;
}
