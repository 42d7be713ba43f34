/*
 * Covers the certificate remembered for a host, from storing the choice to asking for one. Choices
 * set in memory become a text with one line per host, which is saved in the data folder and read
 * back; text of another shape reads as no choices. From a token URI come the URI of the matching
 * private key and the label of the token. The remaining tests settle which page may raise the
 * question and how the German texts read.
 */
#include "window_rules/client_certificate_choice.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "temp_folder.hpp"

namespace verdanta::window_rules {
namespace {

using Source = ClientCertificateChoice::Source;

// The space in the token's name is written as %20, so the URI holds no plain space and passes the
// check that set makes. token_label has to decode it again to give "Test karte".
constexpr auto kUri =
    "pkcs11:model=SoftHSM%20v2;manufacturer=SoftHSM%20project;serial=b1c2;token=Test%20karte;"
    "id=%01;type=cert";

TEST(ClientCertificateChoice, TheFileKeepsOneLinePerHostAndNothingElse) {
  ClientCertificateChoices choices;
  ASSERT_TRUE(choices.set("server.example", {Source::token, kUri}));
  ASSERT_TRUE(choices.set("login.example", {Source::file, "/home/anna/Meine Zertifikate/a.p12"}));
  // login.example was set second but stands first: the text is ordered by host, not by insertion,
  // and hosts() gives the same order.
  const auto text = choices.text();
  // The path contains a space and is written as it is. The first two spaces of a line separate the
  // fields, and the rest up to the line end is the location.
  EXPECT_EQ(text, std::string("login.example file /home/anna/Meine Zertifikate/a.p12\n") +
                      "server.example token " + kUri + "\n");
  const auto read = ClientCertificateChoices::read(text);
  EXPECT_EQ(read.find("server.example"), (ClientCertificateChoice{Source::token, kUri}));
  EXPECT_EQ(read.find("login.example"),
            (ClientCertificateChoice{Source::file, "/home/anna/Meine Zertifikate/a.p12"}));
  EXPECT_EQ(read.find("other.example"), std::nullopt);
  EXPECT_EQ(choices.hosts(), (std::vector<std::string>{"login.example", "server.example"}));
  choices.forget("login.example");
  // Forgetting a host that has no choice is no error and leaves the others alone.
  choices.forget("other.example");
  EXPECT_EQ(choices.hosts(), (std::vector<std::string>{"server.example"}));

  // Anything we did not write counts as no choices at all.
  const std::vector<std::string> foreign = {
      "server.example token pkcs:x",        // no line end
      "server.example card pkcs11:x\n",     // unknown source
      "server.example token\n",             // no location
      "server.example token \n",            // empty location
      "server.example  token pkcs11:x\n",   // other spacing
      "server.example token pkcs11:x y\n",  // a URI with a space
      "a token pkcs11:x\na file /f.p12\n",  // a host twice
      "server.example token pkcs11:x\n\n",  // an empty line
  };
  // One bad line voids the whole text, even when a good line stands before it, as in the last row.
  // For a host given twice, neither line wins.
  for (const auto& text_of_file : foreign) {
    EXPECT_TRUE(ClientCertificateChoices::read(text_of_file).empty()) << text_of_file;
  }
}

TEST(ClientCertificateChoice, OnlyWhatOneLineHoldsIsKept) {
  // set refuses what would not survive the way through the file: a space in the host would shift
  // the fields, and a line break in a path would start a second line. A URI must not contain a
  // space, though a file path may.
  const std::vector<std::pair<std::string, ClientCertificateChoice>> refused = {
      {"", {Source::token, kUri}},
      {"server example", {Source::token, kUri}},
      {"server.example", {Source::token, ""}},
      {"server.example", {Source::token, "pkcs11:a b"}},
      {"server.example", {Source::file, "/a\nb.p12"}},
      {"server.example", {Source::file, "/a\rb.p12"}},
  };
  for (const auto& [host, choice] : refused) {
    ClientCertificateChoices choices;
    EXPECT_FALSE(choices.set(host, choice)) << host << " " << choice.location;
    // A refused choice must leave no entry behind, or the next save would write it out.
    EXPECT_TRUE(choices.empty());
  }
}

TEST(ClientCertificateChoice, KeptInTheDataFolderAndGoneWhenEmpty) {
  const testing::TempFolder folder;
  const auto file = client_certificates_file(folder.path());
  EXPECT_EQ(file.parent_path(), folder.path());
  ClientCertificateChoices choices;
  ASSERT_TRUE(choices.set("server.example", {Source::token, kUri}));
  ASSERT_TRUE(save_client_certificates(file, choices).ok());
  EXPECT_EQ(read_client_certificates(file).find("server.example"),
            (ClientCertificateChoice{Source::token, kUri}));
  // Saving no choices succeeds by removing the file. Reading a file that does not exist gives no
  // choices again, so absent and empty mean the same to the caller.
  ASSERT_TRUE(save_client_certificates(file, {}).ok());
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(read_client_certificates(file).empty());
}

TEST(ClientCertificateChoice, TheKeyIsTheCertificatesPrivateObject) {
  // type=cert becomes type=private in its place, and the other attributes keep their order. The
  // query goes, so a pin-source is not carried over to the key. Without type=cert, or with a
  // scheme other than pkcs11, there is no key URI.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"pkcs11:token=T;id=%01;type=cert", "pkcs11:token=T;id=%01;type=private"},
      {"pkcs11:type=cert;object=anna", "pkcs11:type=private;object=anna"},
      {"pkcs11:token=T;id=%01;type=cert?pin-source=file:/p", "pkcs11:token=T;id=%01;type=private"},
      {"pkcs11:token=T;id=%01", std::nullopt},
      {"pkcs11:token=T;id=%01;type=private", std::nullopt},
      {"file:/a;type=cert", std::nullopt},
  };
  for (const auto& [certificate, key] : cases) {
    EXPECT_EQ(private_key_uri(certificate), key) << certificate;
  }
  EXPECT_EQ(token_label(kUri), "Test karte");
  // A URI without a token attribute gives an empty label, not an error.
  EXPECT_EQ(token_label("pkcs11:id=%01;type=cert"), "");
}

// Only the page's own origin asks, and only while no frame of another origin is in it.
TEST(ClientCertificateChoice, OnlyThePagesOwnOriginMayAsk) {
  struct Case {
    std::string requesting;
    ShownPage page;
    bool asks;
  };
  // The flag beside the address tells whether a foreign frame was loaded; it alone turns the yes
  // of the first row into the no of the third. Port 443 is the default of https and matches an
  // address without a port, while 9443 against 8443 is another origin. about:blank and an empty
  // address match no server.
  const std::vector<Case> cases = {
      {"https://server.example:8443", {"https://server.example:8443/app", false}, true},
      {"https://login.example:443", {"https://login.example/sign-in", false}, true},
      {"https://server.example:8443", {"https://server.example:8443/app", true}, false},
      {"https://other.example:8443", {"https://server.example:8443/app", false}, false},
      {"https://server.example:9443", {"https://server.example:8443/app", false}, false},
      {"https://server.example:8443", {"about:blank", false}, false},
      {"https://server.example:8443", {"", false}, false},
  };
  for (const auto& [requesting, page, asks] : cases) {
    EXPECT_EQ(may_ask_for_client_certificate(requesting, page), asks)
        << requesting << " in " << page.address;
  }
}

TEST(ClientCertificateChoice, TheTexts) {
  EXPECT_EQ(certificate_pin_question("Testkarte"), "PIN für „Testkarte“:");
  EXPECT_EQ(certificate_password_question("anna.p12"), "Passwort der Zertifikatsdatei „anna.p12“:");
  EXPECT_EQ(certificate_question("server.example"),
            "server.example verlangt zur Anmeldung ein Zertifikat. Wähle eines von einer "
            "Chipkarte oder aus einer Datei.");
}

}  // namespace
}  // namespace verdanta::window_rules
