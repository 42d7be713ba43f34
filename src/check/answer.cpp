#include "check/answer.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstddef>

namespace verdanta::check {

namespace {

using nlohmann::json;

enum class Member { product, protocol, instance_id, name, version, other };

constexpr std::array<std::string_view, 5> kMemberNames = {"product", "protocol", "instanceId",
                                                          "name", "version"};

Member member_named(std::string_view key) {
  for (std::size_t i = 0; i < kMemberNames.size(); ++i) {
    if (kMemberNames[i] == key) {
      return static_cast<Member>(i);
    }
  }
  return Member::other;
}

// Walks the parser's events instead of building a document: a document would keep only one of
// two equal keys and would turn 1.0 into a number that compares equal to 1.
class AnswerReader final : public json::json_sax_t {
 public:
  bool complete() const {
    return std::all_of(seen_.begin(), seen_.end(), [](bool seen) { return seen; });
  }
  Answer take() { return std::move(answer_); }

  bool null() override { return ignored(); }
  bool boolean(bool) override { return ignored(); }
  bool number_integer(number_integer_t) override { return ignored(); }
  bool number_float(number_float_t, const string_t&) override { return ignored(); }
  bool binary(binary_t&) override { return ignored(); }

  bool number_unsigned(number_unsigned_t value) override {
    if (depth_ == 1 && current_ == Member::protocol) {
      answer_.protocol = value;
      return true;
    }
    return ignored();
  }

  bool string(string_t& value) override {
    if (depth_ != 1) {
      return ignored();
    }
    switch (current_) {
      case Member::product:
        answer_.product = std::move(value);
        return true;
      case Member::instance_id:
        answer_.instance_id = std::move(value);
        return true;
      case Member::name:
        answer_.name = std::move(value);
        return true;
      case Member::version:
        answer_.version = std::move(value);
        return true;
      case Member::protocol:
        return false;
      case Member::other:
        return true;
    }
    return false;
  }

  bool start_object(std::size_t) override { return (depth_ == 0 || ignored()) && open(); }
  bool start_array(std::size_t) override { return ignored() && open(); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& name) override {
    if (depth_ != 1) {
      return true;
    }
    current_ = member_named(name);
    if (current_ == Member::other) {
      return true;
    }
    bool& seen = seen_[static_cast<std::size_t>(current_)];
    if (seen) {
      return false;
    }
    seen = true;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  // A value is fine inside an ignored member and wrong anywhere else: as the whole body, or as
  // one of the five members with a type that their own handlers do not take.
  bool ignored() const { return depth_ > 1 || (depth_ == 1 && current_ == Member::other); }

  bool open() {
    ++depth_;
    return true;
  }

  bool close() {
    --depth_;
    return true;
  }

  Answer answer_;
  std::array<bool, 5> seen_{};
  Member current_ = Member::other;
  int depth_ = 0;
};

}  // namespace

std::optional<Answer> read_answer(std::string_view body) {
  // The JSON parser skips a byte-order mark by itself, but an answer must not carry one.
  if (body.starts_with("\xEF\xBB\xBF")) {
    return std::nullopt;
  }
  AnswerReader reader;
  const bool parsed = json::sax_parse(body.begin(), body.end(), &reader);
  if (!parsed || !reader.complete()) {
    return std::nullopt;
  }
  return reader.take();
}

}  // namespace verdanta::check
