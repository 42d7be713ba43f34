/*
 * Pins the JSON text form of a Store from both sides: the exact text the writer produces, and
 * which texts the reader takes or refuses. The layout tests compare whole strings, so a change of
 * indentation, member order or escaping fails them. The reader tests then go beyond the writer's
 * own output, first to looser texts that still yield a Store, then to damaged ones that must yield
 * nullopt instead of a partly filled Store.
 */
#include "profiles/store_text.hpp"

#include <gtest/gtest.h>

namespace verdanta::profiles {
namespace {

// Both lists are written even when empty, each as [] on its own line, and the text ends at the
// closing brace.
TEST(StoreText, EmptyStoreIsFourLinesWithoutFinalNewline) {
  EXPECT_EQ(write_store_text(Store{}),
            "{\n"
            "  \"profiles\": [],\n"
            "  \"pendingDelete\": []\n"
            "}");
}

TEST(StoreText, FullStoreLayoutAndEscapes) {
  const Store store{{{"0123456789abcdef01234567", "Büro \"Nord\" / Süd\\ \b\t\n\f\r\x01\x1f\x7f",
                      "green", "https://server.example:8443", "0123456789abcdef0123456789abcdef"},
                     {"ABCDEF0123456789ABCDEF01", "Zweiter", "pink", "https://other.example",
                      "fedcba9876543210fedcba9876543210"}},
                    {"aaaaaaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbbbbbbbbbb"}};
  const std::string expected =
      "{\n"
      "  \"profiles\": [\n"
      "    {\n"
      "      \"id\": \"0123456789abcdef01234567\",\n"
      "      \"name\": \"Büro \\\"Nord\\\" / Süd\\\\ \\b\\t\\n\\f\\r\\u0001\\u001f\x7f\",\n"
      "      \"color\": \"green\",\n"
      "      \"origin\": \"https://server.example:8443\",\n"
      "      \"instanceId\": \"0123456789abcdef0123456789abcdef\"\n"
      "    },\n"
      "    {\n"
      "      \"id\": \"ABCDEF0123456789ABCDEF01\",\n"
      "      \"name\": \"Zweiter\",\n"
      "      \"color\": \"pink\",\n"
      "      \"origin\": \"https://other.example\",\n"
      "      \"instanceId\": \"fedcba9876543210fedcba9876543210\"\n"
      "    }\n"
      "  ],\n"
      "  \"pendingDelete\": [\n"
      "    \"aaaaaaaaaaaaaaaaaaaaaaaa\",\n"
      "    \"bbbbbbbbbbbbbbbbbbbbbbbb\"\n"
      "  ]\n"
      "}";
  EXPECT_EQ(write_store_text(store), expected);
  // Reading the same literal, not the writer's output, keeps an error shared by writer and reader
  // from cancelling itself out.
  EXPECT_EQ(read_store_text(expected), store);
}

TEST(StoreText, AcceptsWhiteSpaceMissingListsAndUnknownMembers) {
  const Profile profile{"0123456789abcdef01234567", "Büro", "blue", "https://server.example",
                        "0123456789abcdef0123456789abcdef"};
  struct Case {
    const char* text;
    Store expected;
  };
  // A missing list reads as empty, unknown members are skipped at the top level and inside a
  // profile, and members may come in any order. The entry "x" shows that pendingDelete strings are
  // not held to the 24-character form of the ids above.
  const Case cases[] = {
      {"{}", {}},
      {" \t\r\n{ \n\"profiles\" :\t[ ] } \r\n\t ", {}},
      {R"({"pendingDelete":["x"]})", {{}, {"x"}}},
      {R"({"version":3,"extra":{"a":[1,2]},"profiles":[{"note":"hi","id":"0123456789abcdef01234567",)"
       R"("name":"Büro","color":"blue","origin":"https://server.example",)"
       R"("instanceId":"0123456789abcdef0123456789abcdef","more":null}]})",
       {{profile}, {}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_store_text(c.text), c.expected) << c.text;
  }
}

TEST(StoreText, DamagedTexts) {
  // Each text must be refused as a whole. A null list is damage although a missing one is not, and
  // a repeated key counts even inside a member that would otherwise be skipped, as in "extra".
  const char* const cases[] = {
      "",
      " \n ",
      "\xEF\xBB\xBF{}",
      "{} x",
      "{}{}",
      "{},",
      "[]",
      "\"profiles\"",
      "42",
      "true",
      "null",
      "{profiles: []}",
      R"({"profiles": [],})",
      "/* note */ {}",
      R"({"profiles": [], "profiles": []})",
      R"({"extra": {"a": 1, "a": 1}})",
      R"({"profiles": null})",
      R"({"profiles": {}})",
      R"({"profiles": ["x"]})",
      R"({"pendingDelete": null})",
      R"({"pendingDelete": [1]})",
      R"({"profiles": [{"id": "0123456789abcdef01234567", "name": "A", "color": "blue",)"
      R"( "origin": "https://a.example"}]})",
      R"({"profiles": [{"id": "0123456789abcdef01234567", "name": 5, "color": "blue",)"
      R"( "origin": "https://a.example", "instanceId": "x"}]})",
      R"({"profiles": [{"id": "0123456789abcdef01234567", "name": "A", "name": "B",)"
      R"( "color": "blue", "origin": "https://a.example", "instanceId": "x"}]})",
      R"({"profiles": [{"id": null, "name": "A", "color": "blue",)"
      R"( "origin": "https://a.example", "instanceId": "x"}]})",
  };
  for (const char* text : cases) {
    EXPECT_EQ(read_store_text(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace verdanta::profiles
