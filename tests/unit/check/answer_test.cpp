/*
 * Checks which response bodies `read_answer` accepts as a server's answer and that it hands the
 * members on unaltered. A table of bodies, mostly built by varying one well-formed JSON object, is
 * compared only for acceptance or refusal. A separate test then compares the members of one
 * accepted answer. Whether product, protocol or id suit this program plays no part here, so
 * protocol 0 and 5 are readable.
 */
#include "check/answer.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace verdanta::check {
namespace {

// Mixed case on purpose: the last test expects the id back with its capitals. It must be defined
// before `kValid`, whose initialiser reads it through `with_protocol`.
const std::string kId = "0123456789abcdef0123456789ABCDEF";

// A well-formed answer whose `protocol` member is written as given.
std::string with_protocol(const std::string& protocol) {
  // `protocol` goes in as raw JSON text without added quotes, so a caller can pass `1.0`, `null`
  // or `[1]`; a JSON string has to bring its own quotes.
  return R"({"product":"verdanta","protocol":)" + protocol + R"(,"instanceId":")" + kId +
         R"(","name":"Haus","version":"1.4"})";
}

const std::string kValid = with_protocol("1");

struct Row {
  const char* what;
  std::string body;
  bool readable;
};

// The table's tests are registered as `Table/AnswerReading`, so the plain `TEST` further down can
// use the same suite name without this fixture.
class AnswerReading : public testing::TestWithParam<Row> {};

TEST_P(AnswerReading, AcceptsOnlyTheExactShape) {
  const Row& row = GetParam();
  EXPECT_EQ(read_answer(row.body).has_value(), row.readable) << row.what;
}

// `kValid.substr(1)` drops the opening brace, so a row can put members in front: `{"name":"a",`
// plus the rest holds `name` twice. Repeating a required member is refused, while repeating an
// extra one is not. 18446744073709551615 is the largest unsigned 64-bit number, and one more is
// refused. The last row leaves the raw literal for its name because `\xff` becomes a byte only in
// an ordinary one.
INSTANTIATE_TEST_SUITE_P(
    Table, AnswerReading,
    testing::Values(
        Row{"valid", kValid, true}, Row{"protocol 0", with_protocol("0"), true},
        Row{"protocol 5", with_protocol("5"), true},
        Row{"largest unsigned", with_protocol("18446744073709551615"), true},
        Row{"beyond unsigned 64 bits", with_protocol("18446744073709551616"), false},
        Row{"protocol 1.0", with_protocol("1.0"), false},
        Row{"protocol 1e0", with_protocol("1e0"), false},
        Row{"protocol as string", with_protocol(R"("1")"), false},
        Row{"protocol -1", with_protocol("-1"), false},
        Row{"protocol -0", with_protocol("-0"), false},
        Row{"protocol null", with_protocol("null"), false},
        Row{"protocol true", with_protocol("true"), false},
        Row{"protocol array", with_protocol("[1]"), false},
        Row{"name null",
            R"({"product":"verdanta","protocol":1,"instanceId":")" + kId +
                R"(","name":null,"version":"1"})",
            false},
        Row{"version missing",
            R"({"product":"verdanta","protocol":1,"instanceId":")" + kId + R"(","name":"x"})",
            false},
        Row{"product as object",
            R"({"product":{},"protocol":1,"instanceId":")" + kId + R"(","name":"x","version":"1"})",
            false},
        Row{"instanceId as number",
            R"({"product":"verdanta","protocol":1,"instanceId":1,"name":"x","version":"1"})",
            false},
        Row{"duplicate member", R"({"name":"a",)" + kValid.substr(1), false},
        Row{"duplicate protocol", R"({"protocol":1,)" + kValid.substr(1), false},
        Row{"extra members of any shape",
            R"({"build":"2024-01-01","flags":[1,{"protocol":"x"}],"n":null,)" + kValid.substr(1),
            true},
        Row{"an extra member twice", R"({"x":1,"x":2,)" + kValid.substr(1), true},
        Row{"JSON white space around", " \t\r\n" + kValid + "\n\r\t ", true},
        Row{"byte-order mark", "\xEF\xBB\xBF" + kValid, false},
        Row{"other white space", "\u00a0" + kValid, false},
        Row{"trailing text", kValid + "x", false}, Row{"second object", kValid + kValid, false},
        Row{"array of the answer", "[" + kValid + "]", false}, Row{"empty", "", false},
        Row{"a string", R"("verdanta")", false}, Row{"html", "<html></html>", false},
        Row{"cut off", kValid.substr(0, kValid.size() - 1), false},
        Row{"invalid UTF-8 in a string",
            R"({"product":"verdanta","protocol":1,"instanceId":")" + kId +
                "\",\"name\":\"\xff\",\"version\":\"1\"}",
            false}));

TEST(AnswerReading, KeepsTheMembersAsWritten) {
  const auto answer = read_answer(R"({"version":" 2\n","name":"A\u200bB","instanceId":")" + kId +
                                  R"(","protocol":7,"product":"Verdanta"})");
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, (Answer{"Verdanta", 7, kId, "A\u200bB", " 2\n"}));
}

}  // namespace
}  // namespace verdanta::check
