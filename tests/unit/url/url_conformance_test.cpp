// Runs the URL Standard's shared test data through our parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "url/url.hpp"
#include "url/utf8.hpp"

namespace verdanta::url {
namespace {

using nlohmann::json;

std::string read_text(const std::string& name) {
  std::ifstream file(std::string(VERDANTA_WPT_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The data holds a few lone UTF-16 surrogates. A browser hands the parser scalar values, with
// every lone surrogate replaced by U+FFFD, and the JSON reader refuses them, so swap them first.
std::string replace_lone_surrogates(const std::string& text) {
  // The UTF-16 unit of a "\\uXXXX" escape at i, or 0 when there is none.
  const auto unit_at = [&](std::size_t i) -> unsigned long {
    if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') {
      return 0;
    }
    return std::stoul(text.substr(i + 2, 4), nullptr, 16);
  };
  const auto is_high = [](unsigned long unit) { return unit >= 0xD800 && unit <= 0xDBFF; };
  const auto is_low = [](unsigned long unit) { return unit >= 0xDC00 && unit <= 0xDFFF; };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned long unit = unit_at(i);
    if (is_high(unit) && is_low(unit_at(i + 6))) {
      out.append(text, i, 12);
      i += 11;
    } else if (is_high(unit) || is_low(unit)) {
      out += "\\ufffd";
      i += 5;
    } else {
      out += text[i];
      // An escaped backslash must not start an escape of its own.
      if (text[i] == '\\' && i + 1 < text.size()) {
        out += text[++i];
      }
    }
  }
  return out;
}

// Only the objects: string entries are comments.
std::vector<json> load_cases(const std::string& name) {
  const json data = json::parse(replace_lone_surrogates(read_text(name)));
  std::vector<json> cases;
  for (const json& entry : data) {
    if (entry.is_object()) {
      cases.push_back(entry);
    }
  }
  return cases;
}

std::string with_prefix(const char* prefix, const std::optional<std::string>& part) {
  return part && !part->empty() ? prefix + *part : "";
}

// The component getters of the URL API, which the data's expectations are written in.
std::map<std::string, std::string> getters(const Url& url) {
  const std::string port = url.port ? std::to_string(*url.port) : "";
  return {
      {"href", url.href()},
      {"origin", url.origin()},
      {"protocol", url.scheme + ":"},
      {"username", url.username},
      {"password", url.password},
      {"host", url.hostname() + (port.empty() ? "" : ":" + port)},
      {"hostname", url.hostname()},
      {"port", port},
      {"pathname", url.path},
      {"search", with_prefix("?", url.query)},
      {"hash", with_prefix("#", url.fragment)},
  };
}

TEST(UrlConformance, ParsesEveryAbsoluteCaseOfUrlTestData) {
  const auto cases = load_cases("urltestdata.json");
  ASSERT_FALSE(cases.empty()) << "urltestdata.json not found in " << VERDANTA_WPT_DIR;
  for (const json& test : cases) {
    if (!test["base"].is_null()) {
      continue;
    }
    const std::string input = test["input"];
    SCOPED_TRACE("input: " + json(input).dump());
    const auto url = parse(input);
    if (test.value("failure", false)) {
      EXPECT_FALSE(url.has_value()) << "parsed to " << url->href();
      continue;
    }
    if (!url) {
      ADD_FAILURE() << "not parsed";
      continue;
    }
    const auto actual = getters(*url);
    for (const auto& [name, value] : actual) {
      if (test.contains(name)) {
        EXPECT_EQ(value, test[name].get<std::string>()) << name;
      }
    }
    // A serialised URL parses back to itself: stored addresses must stay stable.
    const auto again = parse(url->href());
    EXPECT_EQ(again ? again->href() : "(not parsed)", url->href());
  }
}

// Runs host cases the way the data's own harness does: as the host of https://<input>/x.
// Cases that expect success and that ICU 72 (Unicode 15.0) cannot know are left out; every
// expected failure is still checked.
void expect_host_cases(const std::string& file,
                       const std::function<bool(const std::string&)>& needs_newer_unicode) {
  const auto cases = load_cases(file);
  ASSERT_FALSE(cases.empty()) << file << " not found in " << VERDANTA_WPT_DIR;
  for (const json& test : cases) {
    const std::string input = test["input"];
    if (input.empty()) {
      continue;
    }
    SCOPED_TRACE("input: " + json(input).dump());
    const auto url = parse("https://" + input + "/x");
    if (test["output"].is_null()) {
      EXPECT_FALSE(url.has_value()) << "parsed to " << url->href();
      continue;
    }
    if (needs_newer_unicode(input)) {
      continue;
    }
    if (!url) {
      ADD_FAILURE() << "not parsed";
      continue;
    }
    const std::string output = test["output"];
    EXPECT_EQ(url->hostname(), output);
    EXPECT_EQ(url->href(), "https://" + output + "/x");
  }
}

TEST(UrlConformance, MapsEveryDomainOfToAscii) {
  expect_host_cases("toascii.json", [](const std::string& input) {
    // ICU 72 holds the digit label of this right-to-left domain to the bidi rule and refuses
    // it; newer ICU and the data accept the domain.
    return input == "1.\u064A";
  });
}

struct CodePointRange {
  char32_t first;
  char32_t last;
};

// Disallowed in Unicode 15.0, accepted by the newer Unicode the data follows.
constexpr CodePointRange kAcceptedAfterUnicode15[] = {
    {0x04C0, 0x04C0},    // Ӏ, now mapped to ӏ
    {0x10A0, 0x10CD},    // Georgian capital letters, now mapped to their small letters
    {0x2132, 0x2132},    // Ⅎ, now mapped to ⅎ
    {0x2183, 0x2183},    // Ↄ, now mapped to ↄ
    {0x115F, 0x1160},    // Hangul fillers, now ignored
    {0x3164, 0x3164},    //
    {0xFFA0, 0xFFA0},    //
    {0x17B4, 0x17B5},    // Khmer inherent vowels, now ignored
    {0x1D173, 0x1D17A},  // musical formatting symbols, now ignored
    {0x2F868, 0x2F868},  // CJK compatibility ideographs, now mapped
    {0x2F874, 0x2F874},  //
    {0x2F91F, 0x2F91F},  //
    {0x2F95F, 0x2F95F},  //
    {0x2F9BF, 0x2F9BF},  //
};

TEST(UrlConformance, MapsIdnaTestV2DomainsKnownToUnicode15) {
  expect_host_cases("IdnaTestV2.json", [](const std::string& input) {
    const std::u32string code_points = decode_utf8(input);
    return std::any_of(code_points.begin(), code_points.end(), [](char32_t c) {
      return std::any_of(
          std::begin(kAcceptedAfterUnicode15), std::end(kAcceptedAfterUnicode15),
          [&](const CodePointRange& range) { return c >= range.first && c <= range.last; });
    });
  });
}

}  // namespace
}  // namespace verdanta::url
