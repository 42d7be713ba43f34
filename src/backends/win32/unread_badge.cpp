/*
 * Keeps one unread count for a view from two sources and reports it when it changes.
 * `watch_unread` first adds the page script, then registers a handler for web messages and one for
 * title changes. Both share one `Unread`: each checks that the document belongs to the server's
 * origin, stores its own part of the count and calls `tell`, which compares the result with the
 * one last reported.
 */
#include "backends/win32/unread_badge.hpp"

#include <charconv>
#include <memory>
#include <optional>
#include <string_view>

#include "backends/win32/com_callback.hpp"
#include "platform/windows/wide_text.hpp"
#include "shell/badge_page_script.hpp"
#include "url/url.hpp"
#include "window_rules/unread_count.hpp"

namespace verdanta::shell::win32 {
namespace {

using MessageReceived = ComCallback<ICoreWebView2WebMessageReceivedEventHandler,
                                    IID_ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                                    ICoreWebView2WebMessageReceivedEventArgs*>;
using TitleChanged =
    ComCallback<ICoreWebView2DocumentTitleChangedEventHandler,
                IID_ICoreWebView2DocumentTitleChangedEventHandler, ICoreWebView2*, IUnknown*>;

// The view's counts; lives as long as its handlers.
struct Unread {
  std::string origin;
  std::function<void(std::int64_t)> on_count;
  window_rules::WindowUnread counts;
  std::int64_t shown = 0;

  // A missing or unparsable address matches no origin, so its document is not counted.
  bool own(const std::optional<std::string>& address) const {
    const auto parsed = address ? url::parse(*address) : std::nullopt;
    return parsed && parsed->origin() == origin;
  }
  // `shown` starts at 0, so a first count of 0 is not reported.
  void tell() {
    if (counts.shown() != shown) {
      shown = counts.shown();
      on_count(shown);
    }
  }
};

// "verdanta-badge <count>", the count as the page script writes it: digits only.
std::optional<std::int64_t> badge_count(std::string_view message) {
  const std::string_view word = kBadgeMessageWord;
  // A message that is the word alone gives an empty substr here and is refused, which keeps the
  // next substr within the string.
  if (!message.starts_with(word) || message.substr(word.size(), 1) != " ") {
    return std::nullopt;
  }
  const std::string_view digits = message.substr(word.size() + 1);
  // Read as a double so that a number too large for 64 bits still parses and can be clamped. The
  // whole rest must be used up: "12" is accepted, "12x" and an empty rest are not.
  double count = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count,
                                            std::chars_format::general);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return window_rules::clamp_unread(count);
}

}  // namespace

Result<void> watch_unread(ICoreWebView2* view, std::string server_origin, EventTokens& tokens,
                          std::function<void(std::int64_t)> on_count) {
  if (auto added = checked(view->AddScriptToExecuteOnDocumentCreated(
          platform::wide_from_utf8(badge_page_script(BridgeTransport::web_messages)).c_str(),
          nullptr));
      !added) {
    return added;
  }
  auto unread = std::make_shared<Unread>();
  unread->origin = std::move(server_origin);
  unread->on_count = std::move(on_count);
  ComReference<MessageReceived> received(MessageReceived::make(
      [unread](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) -> HRESULT {
        wchar_t* source = nullptr;
        const auto from = take_string(args->get_Source(&source), source);
        wchar_t* text = nullptr;
        const auto message = take_string(args->TryGetWebMessageAsString(&text), text);
        // A message without readable text or from another origin is dropped without an error and
        // leaves the last badge count standing.
        if (!message || !unread->own(from)) {
          return S_OK;
        }
        if (const auto count = badge_count(*message)) {
          unread->counts.badge = *count;
          unread->tell();
        }
        return S_OK;
      }));
  if (auto added = tokens.add(view, &ICoreWebView2::add_WebMessageReceived,
                              &ICoreWebView2::remove_WebMessageReceived, received.get());
      !added) {
    return added;
  }
  ComReference<TitleChanged> titled(
      TitleChanged::make([unread](ICoreWebView2* sender, IUnknown*) -> HRESULT {
        wchar_t* source = nullptr;
        const auto address = take_string(sender->get_Source(&source), source);
        wchar_t* text = nullptr;
        const auto title = take_string(sender->get_DocumentTitle(&text), text);
        // A title of another origin, or one without a count, sets this part to 0, so that the
        // count of an earlier title does not stay.
        unread->counts.title =
            unread->own(address) && title ? window_rules::title_unread(*title).value_or(0) : 0;
        unread->tell();
        return S_OK;
      }));
  return tokens.add(view, &ICoreWebView2::add_DocumentTitleChanged,
                    &ICoreWebView2::remove_DocumentTitleChanged, titled.get());
}

}  // namespace verdanta::shell::win32
