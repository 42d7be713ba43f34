/*
 * Compares the embedded pages and the policy string with the page files read from
 * VERDANTA_PAGES_DIR while the test runs, so an embedded copy that differs by one byte fails.
 * read_page supplies both the expected bytes and the input for the digests. One test covers paths
 * that must resolve, one covers near misses that must not, and the last rebuilds the policy.
 */
#include "pages/embedded_pages.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

// A file that cannot be opened yields an empty string, not an error, so the byte test asserts that
// the result is not empty.
std::string read_page(std::string_view name) {
  std::ifstream in(std::string(VERDANTA_PAGES_DIR) + "/" + std::string(name), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Computed independently of the build step that writes the policy.
std::string sha256_base64(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr), 1);
  // Base64 turns each started group of 3 bytes into 4 characters: a 32-byte digest needs 4 * (34 /
  // 3) = 44, plus one for the NUL that EVP_EncodeBlock appends. The resize below drops that NUL.
  std::string encoded(4 * ((length + 2) / 3) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), digest,
                                      static_cast<int>(length));
  encoded.resize(static_cast<std::size_t>(written));
  return encoded;
}

struct Page {
  std::string_view path;
  std::string_view file;
  std::string_view content_type;
};

TEST(EmbeddedPages, ServesEachFileWithItsExactBytesAndType) {
  const Page pages[] = {
      {"/index.html", "index.html", "text/html; charset=utf-8"},
      {"/app.js", "app.js", "text/javascript; charset=utf-8"},
      {"/style.css", "style.css", "text/css; charset=utf-8"},
      {"/offline.html", "offline.html", "text/html; charset=utf-8"},
      {"/offline.js", "offline.js", "text/javascript; charset=utf-8"},
      {"/icon.png", "icon.png", "image/png"},
  };
  for (const Page& page : pages) {
    SCOPED_TRACE(page.path);
    const verdanta::pages::Asset* asset = verdanta::pages::find(page.path);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->path, page.path);
    EXPECT_EQ(asset->content_type, page.content_type);
    const std::string on_disk = read_page(page.file);
    ASSERT_FALSE(on_disk.empty());
    EXPECT_EQ(asset->bytes, on_disk);
  }
}

// Paths must match exactly: no case folding, no stripping of a query or fragment, no default page
// for "/".
TEST(EmbeddedPages, FindsNothingBesideTheSixFiles) {
  for (std::string_view path :
       {"", "/", "index.html", "/INDEX.HTML", "/index.html?x=1", "/index.html#top", "/index.html/",
        "//index.html", "/./app.js", "/icon.svg", "/embedded_pages.hpp", "/CMakeLists.txt"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(verdanta::pages::find(path), nullptr);
  }
}

TEST(EmbeddedPages, PolicyListsTheDigestsOfTheScriptsOnDisk) {
  const std::string expected = "default-src 'self'; script-src 'self' 'sha256-" +
                               sha256_base64(read_page("app.js")) + "' 'sha256-" +
                               sha256_base64(read_page("offline.js")) +
                               "'; style-src 'self'; connect-src 'none'; frame-ancestors 'none'; "
                               "object-src 'none'; base-uri 'none'; form-action 'none'";
  // The whole string is compared, so the order of directives and of the two digests counts too.
  EXPECT_EQ(verdanta::pages::content_security_policy(), expected);
}

}  // namespace
