/*
 * Parses an absolute URL into a Url record and writes such a record back as text. The input is
 * cleaned first, then a state machine hands one code point at a time to the handler of the current
 * state. Handlers move the shared pointer, collect text in a shared buffer and fill the record;
 * when one returns false the whole parse gives nothing. Hosts are passed to parse_host, and path
 * segments are joined once the input is used up. Serialising works from the record's fields, and
 * the origin of a blob URL comes from parsing its path as a URL.
 */
#include "url/url.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "url/host_parser.hpp"
#include "url/percent_encoding.hpp"
#include "url/utf8.hpp"

namespace verdanta::url {

namespace {

// Schemes listed this way have their hosts read as domains or IP addresses, and '\' counts as '/'
// in them. default_port is the port the parser leaves out of the record.
struct SpecialScheme {
  std::string_view name;
  std::optional<std::uint16_t> default_port;
};

constexpr std::array<SpecialScheme, 6> kSpecialSchemes{{
    {"ftp", 21},
    {"file", std::nullopt},
    {"http", 80},
    {"https", 443},
    {"ws", 80},
    {"wss", 443},
}};

// The result points into a constant that lives as long as the program, so the parser can keep it.
const SpecialScheme* find_special_scheme(std::string_view scheme) {
  const auto found = std::find_if(kSpecialSchemes.begin(), kSpecialSchemes.end(),
                                  [&](const SpecialScheme& s) { return s.name == scheme; });
  return found == kSpecialSchemes.end() ? nullptr : &*found;
}

// Stands for the position after the last code point; no Unicode scalar value has this value.
constexpr char32_t kEof = 0xFFFFFFFF;

bool is_ascii_alpha(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_digit(char32_t c) {
  return c >= '0' && c <= '9';
}
char32_t ascii_lower(char32_t c) {
  return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// Only the first argument is folded; the second must already be in lower case.
bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() &&
         std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
           return ascii_lower(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
         });
}

// The older spelling "C|" is accepted too; path() rewrites it to "C:" when it stores the segment.
bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(s[0])) &&
         (s[1] == ':' || s[1] == '|');
}

bool is_single_dot_segment(std::string_view s) {
  return s == "." || equals_ignoring_ascii_case(s, "%2e");
}

bool is_double_dot_segment(std::string_view s) {
  return s == ".." || equals_ignoring_ascii_case(s, ".%2e") ||
         equals_ignoring_ascii_case(s, "%2e.") || equals_ignoring_ascii_case(s, "%2e%2e");
}

// Browsers ignore C0 controls and spaces around a URL and tabs and newlines anywhere in it, so
// that addresses copied out of markup or wrapped text still work.
std::u32string clean_input(std::string_view input) {
  std::u32string code_points = decode_utf8(input);
  const auto is_c0_or_space = [](char32_t c) { return c <= 0x20; };
  const auto first = std::find_if_not(code_points.begin(), code_points.end(), is_c0_or_space);
  // This search runs backwards, so last.base() lies just past the last character to keep. Input of
  // nothing but spaces and controls gives an empty string, which scheme_start then refuses.
  const auto last = std::find_if_not(code_points.rbegin(), code_points.rend(), is_c0_or_space);
  std::u32string cleaned;
  if (first != code_points.end()) {
    std::copy_if(first, last.base(), std::back_inserter(cleaned),
                 [](char32_t c) { return c != '\t' && c != '\n' && c != '\r'; });
  }
  return cleaned;
}

// The basic URL parser's state machine, for absolute input only: every state that would consult a
// base URL is unreachable or a failure here.
class Parser {
 public:
  explicit Parser(std::u32string input) : input_(std::move(input)) {}

  // The input is followed by a step with kEof, so that each state can finish its work. A handler
  // that steps the pointer back gets the same code point again in the new state, because of the
  // increment below. The end is tested after the step, so this works for kEof as well.
  std::optional<Url> run() {
    const auto end = static_cast<std::ptrdiff_t>(input_.size());
    while (true) {
      if (!step(pointer_ < end ? input_[static_cast<std::size_t>(pointer_)] : kEof)) {
        return std::nullopt;
      }
      if (pointer_ >= end) {
        break;
      }
      ++pointer_;
    }
    // An opaque path was written straight into url_.path. For the others each segment brings its
    // own '/', so "a" followed by an empty segment gives "/a/".
    if (!opaque_path_) {
      for (const std::string& segment : path_) {
        url_.path += '/';
        url_.path += segment;
      }
    }
    return std::move(url_);
  }

 private:
  enum class State {
    scheme_start,
    scheme,
    special_authority_slashes,
    special_authority_ignore_slashes,
    path_or_authority,
    authority,
    host,
    port,
    file,
    file_slash,
    file_host,
    path_start,
    path,
    opaque_path,
    query,
    fragment,
  };

  char32_t next() const {
    const auto index = static_cast<std::size_t>(pointer_ + 1);
    return index < input_.size() ? input_[index] : kEof;
  }
  bool special() const { return special_ != nullptr; }
  bool is_file() const { return url_.scheme == "file"; }
  // Where the authority, a host or a path segment ends.
  bool ends_component(char32_t c) const {
    return c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\');
  }

  bool step(char32_t c) {
    switch (state_) {
      case State::scheme_start:
        return scheme_start(c);
      case State::scheme:
        return scheme(c);
      case State::special_authority_slashes:
        state_ = State::special_authority_ignore_slashes;
        if (c == '/' && next() == '/') {
          ++pointer_;
        } else {
          --pointer_;
        }
        return true;
      case State::special_authority_ignore_slashes:
        if (c != '/' && c != '\\') {
          state_ = State::authority;
          --pointer_;
        }
        return true;
      case State::path_or_authority:
        // The first slash is already consumed, so a second one opens an authority. Otherwise the
        // current character belongs to the first path segment, and path_start is skipped.
        if (c == '/') {
          state_ = State::authority;
        } else {
          state_ = State::path;
          --pointer_;
        }
        return true;
      case State::authority:
        return authority(c);
      case State::host:
        return host(c);
      case State::port:
        return port(c);
      case State::file:
        url_.host = "";
        state_ = c == '/' || c == '\\' ? State::file_slash : State::path;
        if (state_ == State::path) {
          --pointer_;
        }
        return true;
      case State::file_slash:
        state_ = c == '/' || c == '\\' ? State::file_host : State::path;
        if (state_ == State::path) {
          --pointer_;
        }
        return true;
      case State::file_host:
        return file_host(c);
      case State::path_start:
        path_start(c);
        return true;
      case State::path:
        path(c);
        return true;
      case State::opaque_path:
        // start_query_or_fragment is both test and action here: on '?' or '#' it has already
        // switched the state. If the path is all spaces, the search below gives npos, and npos + 1
        // is 0, so the whole path is erased.
        if (c == kEof || start_query_or_fragment(c)) {
          // Spaces at the end of an opaque path are dropped, like those at the end of the input.
          url_.path.erase(url_.path.find_last_not_of(' ') + 1);
        } else {
          append_percent_encoded(url_.path, c, EncodeSet::c0_control);
        }
        return true;
      case State::query:
        // Another '?' is ordinary query text; only '#' ends the query.
        if (c == '#') {
          start_query_or_fragment(c);
        } else if (c != kEof) {
          append_percent_encoded(*url_.query, c,
                                 special() ? EncodeSet::special_query : EncodeSet::query);
        }
        return true;
      case State::fragment:
        if (c != kEof) {
          append_percent_encoded(*url_.fragment, c, EncodeSet::fragment);
        }
        return true;
    }
    return false;
  }

  bool scheme_start(char32_t c) {
    // Without a base URL, input that does not open with a scheme cannot be resolved.
    if (!is_ascii_alpha(c)) {
      return false;
    }
    buffer_ += ascii_lower(c);
    state_ = State::scheme;
    return true;
  }

  bool scheme(char32_t c) {
    if (is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.') {
      buffer_ += ascii_lower(c);
      return true;
    }
    // Input such as "example.com/a" fails here, at the '/', because no ':' came first.
    if (c != ':') {
      return false;
    }
    url_.scheme = encode_utf8(buffer_);
    buffer_.clear();
    special_ = find_special_scheme(url_.scheme);
    // This test must come before special(), since file is in the special list as well but has host
    // states of its own.
    if (is_file()) {
      state_ = State::file;
    } else if (special()) {
      state_ = State::special_authority_slashes;
    } else if (next() == '/') {
      state_ = State::path_or_authority;
      ++pointer_;
    } else {
      // "mailto:a@b" ends up here: what follows the colon is kept as one string and not split into
      // segments.
      opaque_path_ = true;
      state_ = State::opaque_path;
    }
    return true;
  }

  // Reads to the end of the authority and moves the text before each '@' into the credentials.
  // What remains in the buffer is host and port, which the host state reads again from the input.
  bool authority(char32_t c) {
    if (c == '@') {
      // Only the last '@' ends the credentials; earlier ones belong to them.
      if (at_sign_seen_) {
        // The earlier '@' proves to be part of the credentials, so it is put back in escaped form:
        // "a@b@c" has the user name "a%40b".
        buffer_.insert(0, U"%40");
      }
      at_sign_seen_ = true;
      for (const char32_t code_point : buffer_) {
        // Only the first ':' separates name and password. The flag outlives this call, so text
        // after a later '@' still goes to the password.
        if (code_point == ':' && !password_token_seen_) {
          password_token_seen_ = true;
          continue;
        }
        append_percent_encoded(password_token_seen_ ? url_.password : url_.username, code_point,
                               EncodeSet::userinfo);
      }
      buffer_.clear();
    } else if (ends_component(c)) {
      if (at_sign_seen_ && buffer_.empty()) {
        return false;
      }
      // Read the host from where it started.
      pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
      // Clear only after the step back, which depends on the size: the buffer holds one entry for
      // each code point since the last '@'. The extra step makes up for the increment in run.
      buffer_.clear();
      state_ = State::host;
    } else {
      buffer_ += c;
    }
    return true;
  }

  bool host(char32_t c) {
    // Inside brackets a ':' belongs to an IPv6 address and does not start a port.
    if (c == ':' && !inside_brackets_) {
      if (buffer_.empty() || !take_host()) {
        return false;
      }
      state_ = State::port;
    } else if (ends_component(c)) {
      --pointer_;
      if ((special() && buffer_.empty()) || !take_host()) {
        return false;
      }
      state_ = State::path_start;
    } else {
      if (c == '[') {
        inside_brackets_ = true;
      } else if (c == ']') {
        inside_brackets_ = false;
      }
      buffer_ += c;
    }
    return true;
  }

  // The buffer is emptied even on failure, and the port state relies on starting with it empty.
  bool take_host() {
    url_.host = parse_host(buffer_, !special());
    buffer_.clear();
    return url_.host.has_value();
  }

  bool port(char32_t c) {
    if (is_ascii_digit(c)) {
      buffer_ += c;
      return true;
    }
    if (!ends_component(c)) {
      return false;
    }
    // A colon with no digits is accepted and leaves the port unset.
    if (!buffer_.empty()) {
      std::uint32_t value = 0;
      for (const char32_t digit : buffer_) {
        value = value * 10 + (digit - '0');
        // Testing after each digit keeps a long run of digits from overflowing the value.
        if (value > 0xFFFF) {
          return false;
        }
      }
      const auto number = static_cast<std::uint16_t>(value);
      if (special_ == nullptr || special_->default_port != number) {
        url_.port = number;
      }
      buffer_.clear();
    }
    state_ = State::path_start;
    --pointer_;
    return true;
  }

  bool file_host(char32_t c) {
    // There is no port state for file URLs. A ':' goes into the buffer, since it may be part of a
    // drive letter.
    if (c != kEof && c != '/' && c != '\\' && c != '?' && c != '#') {
      buffer_ += c;
      return true;
    }
    --pointer_;
    const std::string text = encode_utf8(buffer_);
    if (is_windows_drive_letter(text)) {
      // "file://C:/" names a drive, not a host: the letter becomes the first path segment.
      segment_ = text;
      // The path state goes on from the filled segment_: it meets the character that ended the
      // name and stores the drive.
      buffer_.clear();
      state_ = State::path;
      return true;
    }
    if (!buffer_.empty()) {
      if (!take_host()) {
        return false;
      }
      if (url_.host == "localhost") {
        url_.host = "";
      }
    }
    state_ = State::path_start;
    return true;
  }

  void path_start(char32_t c) {
    if (special()) {
      state_ = State::path;
      if (c != '/' && c != '\\') {
        --pointer_;
      }
    } else if (!start_query_or_fragment(c) && c != kEof) {
      state_ = State::path;
      if (c != '/') {
        --pointer_;
      }
    }
  }

  void path(char32_t c) {
    if (!ends_component(c)) {
      append_percent_encoded(segment_, c, EncodeSet::path);
      return;
    }
    // A backslash gets this far only for special schemes; elsewhere ends_component treats it as
    // ordinary text.
    const bool slash = c == '/' || c == '\\';
    if (is_double_dot_segment(segment_)) {
      shorten_path();
      // A dot segment at the end leaves an empty segment behind to keep the final slash: "/a/b/.."
      // becomes "/a/".
      if (!slash) {
        path_.emplace_back();
      }
    } else if (is_single_dot_segment(segment_)) {
      if (!slash) {
        path_.emplace_back();
      }
    } else {
      // Only the first segment can be a drive. shorten_path looks for the ':' form written here.
      if (is_file() && path_.empty() && is_windows_drive_letter(segment_)) {
        segment_[1] = ':';
      }
      path_.push_back(segment_);
    }
    segment_.clear();
    start_query_or_fragment(c);
  }

  void shorten_path() {
    // A file URL's drive letter is its root and survives "..".
    if (is_file() && path_.size() == 1 && is_windows_drive_letter(path_[0]) && path_[0][1] == ':') {
      return;
    }
    // With nothing left to remove, ".." has no effect, so "/../a" gives "/a".
    if (!path_.empty()) {
      path_.pop_back();
    }
  }

  // Setting the field to an empty string marks it as present, so href keeps a bare '?' or '#'. The
  // query and fragment states dereference these fields and must be entered through here.
  bool start_query_or_fragment(char32_t c) {
    if (c == '?') {
      url_.query = "";
      state_ = State::query;
      return true;
    }
    if (c == '#') {
      url_.fragment = "";
      state_ = State::fragment;
      return true;
    }
    return false;
  }

  std::u32string input_;
  std::ptrdiff_t pointer_ = 0;
  State state_ = State::scheme_start;
  Url url_;
  // Null until the scheme has been read, and afterwards for schemes outside the list.
  const SpecialScheme* special_ = nullptr;
  // Shared by the scheme, authority, host, port and file_host states; each must leave it empty for
  // the next.
  std::u32string buffer_;
  std::vector<std::string> path_;  // segments of a hierarchical path
  std::string segment_;            // the path segment being read, already percent-encoded
  bool opaque_path_ = false;
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
};

}  // namespace

bool Url::special() const {
  return find_special_scheme(scheme) != nullptr;
}

std::string Url::href() const {
  std::string out = scheme + ":";
  if (host) {
    out += "//";
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) {
        out += ":" + password;
      }
      out += "@";
    }
    out += *host;
    if (port) {
      out += ":" + std::to_string(*port);
    }
  } else if (path.starts_with("//")) {
    // Without "/." the first empty segment would read back as an authority.
    out += "/.";
  }
  out += path;
  if (query) {
    out += "?" + *query;
  }
  if (fragment) {
    out += "#" + *fragment;
  }
  return out;
}

std::string Url::origin() const {
  // The inner URL must be http or https, so the call to its origin() cannot recurse further.
  if (scheme == "blob") {
    const auto inner = parse(path);
    return inner && (inner->scheme == "http" || inner->scheme == "https") ? inner->origin()
                                                                          : "null";
  }
  // file is named separately because it counts as special but has no origin to compare.
  if (scheme == "file" || !special()) {
    return "null";
  }
  std::string out = scheme + "://" + hostname();
  // The parser drops default ports, so a port found here differs from the scheme's own.
  if (port) {
    out += ":" + std::to_string(*port);
  }
  return out;
}

std::optional<Url> parse(std::string_view input) {
  return Parser(clean_input(input)).run();
}

}  // namespace verdanta::url
