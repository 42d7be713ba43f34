#include "backends/gtk/view_fence.hpp"

#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "backends/gtk/frame_watch.hpp"
#include "backends/gtk/object_state.hpp"
#include "backends/gtk/sign_in_bar.hpp"
#include "window_rules/view_policy.hpp"

namespace verdanta::shell::gtk {
namespace {

// Network and asset loads reach the response decision.
bool gets_response(std::string_view address) {
  return address.starts_with("http:") || address.starts_with("https:") ||
         address.starts_with("verdanta:");
}

// Documents that frames make from the page itself; they show in the view's address when the
// main frame loads them. Every other address without a response (mailto:, tel:, file:, custom
// schemes) is handed elsewhere or dropped, never shown in a frame.
bool is_local_document(std::string_view address) {
  return address.starts_with("about:") || address.starts_with("blob:") ||
         address.starts_with("data:");
}

bool is_form_submission(WebKitNavigationAction* action) {
  const auto type = webkit_navigation_action_get_navigation_type(action);
  return type == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED ||
         type == WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED;
}

std::string request_address(WebKitURIRequest* request) {
  const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  return uri != nullptr ? uri : "";
}

// The fence of one view. WebKit tells the main frame apart from iframes in two places only: the
// response decision for the main resource, and the view's address, which only the main frame
// changes. A navigation decision comes for iframes too, and a foreign iframe in a server page
// must keep working, so the fence judges a load that gets a response at that response. Whether
// the user started it is known only at the navigation decision, so that is written down there.
class ViewFence {
 public:
  ViewFence(WebKitWebView* view, ViewStart start, std::shared_ptr<FenceRules> rules,
            PopupHost popups)
      : view_(view), start_(start), rules_(std::move(rules)), popups_(std::move(popups)) {}
  ViewFence(const ViewFence&) = delete;
  ViewFence& operator=(const ViewFence&) = delete;
  ~ViewFence() { g_signal_handlers_disconnect_by_data(view_, this); }

  void connect() {
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "notify::uri", G_CALLBACK(on_address_changed), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed), this);
    g_signal_connect(view_, "load-failed-with-tls-errors", G_CALLBACK(on_load_failed_tls), this);
    g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
    g_signal_connect(view_, "destroy", G_CALLBACK(on_destroy), nullptr);
  }

 private:
  // The view reports its last loads while it is torn down; nobody may hear them now.
  static void on_destroy(GtkWidget* gone, gpointer) { ObjectState<ViewFence>::drop(gone); }

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self) {
    auto* fence = static_cast<ViewFence*>(self);
    switch (type) {
      case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
        return fence->decide_before_loading(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
        return fence->decide_response(WEBKIT_RESPONSE_POLICY_DECISION(decision));
      case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        return FALSE;  // decided at "create", where popups are made
    }
    return FALSE;
  }

  // An address that never gets a response and is no local document cannot be shown in any frame,
  // so it is decided before the engine starts a load that would replace the page by an error
  // page. The engine names no frame here: such a load counts as the window's own only when the
  // user started it, since a page cannot fake its user's click.
  gboolean decide_before_loading(WebKitNavigationPolicyDecision* decision) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(decision);
    const std::string address = request_address(webkit_navigation_action_get_request(action));
    const bool user_gesture = webkit_navigation_action_is_user_gesture(action) != FALSE;
    remember_start(address, user_gesture);
    if (!rules_->hooks.allow_navigation) {
      return FALSE;
    }
    if (is_form_submission(action) && refuses_form_submission(address)) {
      webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
      return TRUE;
    }
    if (gets_response(address) || is_local_document(address)) {
      return FALSE;
    }
    if (rules_->hooks.allow_navigation(
            {.address = address, .user_gesture = user_gesture, .top_level = user_gesture})) {
      return FALSE;
    }
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    return TRUE;
  }

  // A form's request carries its body, so a submission is decided before it goes out wherever
  // the engine allows: it names no frame here, but while the page holds no frame of another
  // origin, a submission comes from the server's own documents, and one to another origin
  // would take the window there. With a foreign frame in the page it may be that frame's own;
  // it is then decided at its response, like any load, after its request has gone out.
  bool refuses_form_submission(const std::string& address) {
    if (holds_foreign_frame(view_) || allows_top_level(address)) {
      return false;
    }
    refused(address);
    return true;
  }

  // The main frame's main resource: decided before anything of it is shown; the page stays.
  gboolean decide_response(WebKitResponsePolicyDecision* decision) {
    if (!rules_->hooks.allow_navigation ||
        !webkit_response_policy_decision_is_main_frame_main_resource(decision)) {
      return FALSE;
    }
    const std::string address =
        request_address(webkit_response_policy_decision_get_request(decision));
    if (allows_top_level(address)) {
      return FALSE;
    }
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    refused(address);
    return TRUE;
  }

  // Local documents show only in the address, which changes after the load has started;
  // stopping it keeps the page that is shown.
  static void on_address_changed(WebKitWebView* view, GParamSpec*, gpointer self) {
    auto* fence = static_cast<ViewFence*>(self);
    const char* uri = webkit_web_view_get_uri(view);
    if (!fence->rules_->hooks.allow_navigation || uri == nullptr ||
        !webkit_web_view_is_loading(view) || gets_response(uri)) {
      return;
    }
    if (!fence->allows_top_level(uri)) {
      webkit_web_view_stop_loading(view);
      fence->refused(uri);
    }
  }

  // The main frame's load as it goes: where it began, where the server sent it, and the page it
  // finally shows. Only the main frame changes the view's address.
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    auto* fence = static_cast<ViewFence*>(self);
    const char* uri = webkit_web_view_get_uri(view);
    const std::string address = uri != nullptr ? uri : "";
    switch (event) {
      case WEBKIT_LOAD_STARTED:
        // A popup's first load starts before the view names its address.
        fence->load_chain_ = {address.empty() && !fence->showed_page_ ? fence->opened_at_
                                                                      : address};
        break;
      case WEBKIT_LOAD_REDIRECTED:
        fence->load_chain_.push_back(address);
        break;
      case WEBKIT_LOAD_COMMITTED:
        fence->showed_page_ = true;
        fence->shown_address_ = address;
        fence->asked_in_this_load_ = false;
        fence->load_chain_.clear();
        break;
      case WEBKIT_LOAD_FINISHED:
        break;
    }
  }

  // True ends the failure here: no error page, and no offline page either.
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError*,
                                 gpointer self) {
    return uri != nullptr && static_cast<ViewFence*>(self)->refuses_failed_load(uri);
  }

  static gboolean on_load_failed_tls(WebKitWebView*, gchar* uri, GTlsCertificate*,
                                     GTlsCertificateFlags, gpointer self) {
    return uri != nullptr && static_cast<ViewFence*>(self)->refuses_failed_load(uri);
  }

  // A foreign load that fails before its response was never decided: it is decided now, so the
  // address still reaches the default application and the page stays. A load the fence has
  // already refused ends here too, without a second hand-over.
  bool refuses_failed_load(const std::string& address) {
    if (!rules_->hooks.allow_navigation || !gets_response(address)) {
      return false;
    }
    if (address == refused_address_) {
      return true;
    }
    if (allows_top_level(address)) {
      return false;
    }
    refused(address);
    return true;
  }

  // A popup that asks the user about the address keeps its place for the answer.
  void refused(const std::string& address) {
    refused_address_ = address;
    if (address != asked_address_ && start_ != ViewStart::window && !showed_page_) {
      close_later();
    }
  }

  // Closed from the main loop, not from inside the engine's own signal.
  void close_later() {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer view) {
          webkit_web_view_try_close(WEBKIT_WEB_VIEW(view));
          return G_SOURCE_REMOVE;
        },
        g_object_ref(view_), g_object_unref);
  }

  static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self) {
    auto* fence = static_cast<ViewFence*>(self);
    if (!fence->popups_) {
      return nullptr;
    }
    const std::string address = request_address(webkit_navigation_action_get_request(action));
    const bool user_gesture = webkit_navigation_action_is_user_gesture(action) != FALSE;
    if (fence->rules_->hooks.allow_new_window &&
        !fence->rules_->hooks.allow_new_window(window_rules::popup_navigation(
            address, user_gesture, shown_page(view), watched_server(view)))) {
      return nullptr;
    }
    // The popup's first load comes through its own fence, which knows how it was opened.
    WebKitWebView* popup =
        fence->popups_(view, user_gesture ? ViewStart::popup_by_user : ViewStart::popup_by_page);
    if (popup == nullptr) {
      return nullptr;
    }
    // The popup's first page counts as started by the page that opened it.
    if (auto* popup_fence = ObjectState<ViewFence>::of(popup)) {
      popup_fence->opened_from_ = fence->showing();
      popup_fence->opened_at_ = address;
    }
    return GTK_WIDGET(popup);
  }

  // The page that starts a load now, as far as the engine lets us tell.
  std::string showing() const {
    if (holds_foreign_frame(view_)) {
      return "";
    }
    return showed_page_ ? shown_address_ : opened_from_;
  }

  // The addresses the main frame's load went through before the servers redirected it to
  // `address`, if they did.
  std::vector<std::string> redirected_from(const std::string& address) const {
    if (load_chain_.size() < 2 || load_chain_.back() != address) {
      return {};
    }
    return {load_chain_.begin(), load_chain_.end() - 1};
  }

  // A sign-in site is followed, and a question of the server's is asked in the view's bar while
  // the load is refused (nothing of it shows and nothing goes out); nothing leaves the load to
  // the fence.
  std::optional<bool> sign_in_decision(const Navigation& navigation) {
    if (!rules_->hooks.sign_in.judge) {
      return std::nullopt;
    }
    if (navigation.address == allowed_address_) {
      allowed_address_.clear();
      return true;
    }
    switch (rules_->hooks.sign_in.judge(navigation, asked_in_this_load_)) {
      case SignInAnswer::follow:
        return true;
      case SignInAnswer::ask:
        return ask(navigation.address) ? std::optional(false) : std::nullopt;
      case SignInAnswer::fence:
        break;
    }
    return std::nullopt;
  }

  bool ask(const std::string& address) {
    const bool asked = ask_for_sign_in_site(view_, address, [this, address] {
      rules_->hooks.sign_in.allow(address);
      allowed_address_ = address;
      refused_address_.clear();
      webkit_web_view_load_uri(view_, address.c_str());
    });
    if (asked) {
      asked_in_this_load_ = true;
      asked_address_ = address;
    }
    return asked;
  }

  // The engine does not pass the user's click on to the first load of the popup it opened, nor
  // to that load's redirects; the fence does.
  bool allows_top_level(const std::string& address) {
    const bool opened_by_user = start_ == ViewStart::popup_by_user && !showed_page_;
    const Navigation navigation{.address = address,
                                .user_gesture = opened_by_user || started_by_user(address),
                                .top_level = true,
                                .redirected_from = redirected_from(address),
                                .started_from = showing()};
    if (const auto decided = sign_in_decision(navigation)) {
      return *decided;
    }
    return rules_->hooks.allow_navigation(navigation);
  }

  // A server redirect comes with a navigation decision of its own that keeps the flag of the
  // load it redirects, so the last decision for an address tells how its load began.
  void remember_start(const std::string& address, bool user_gesture) {
    std::erase_if(starts_, [&](const auto& start) { return start.first == address; });
    starts_.emplace_back(address, user_gesture);
    if (starts_.size() > kRememberedStarts) {
      starts_.pop_front();
    }
  }

  bool started_by_user(const std::string& address) const {
    for (const auto& [started, user_gesture] : starts_) {
      if (started == address) {
        return user_gesture;
      }
    }
    return false;
  }

  static constexpr std::size_t kRememberedStarts = 32;

  WebKitWebView* view_;
  const ViewStart start_;
  std::shared_ptr<FenceRules> rules_;
  PopupHost popups_;
  std::string refused_address_;  // the last top-level load the fence refused
  bool showed_page_ = false;
  std::deque<std::pair<std::string, bool>> starts_;
  std::vector<std::string> load_chain_;  // the main frame's load until it shows a page
  std::string shown_address_;            // the page the main frame last showed
  std::string opened_from_;              // for a popup: the page that opened it
  std::string opened_at_;                // and the address it was opened with
  std::string asked_address_;            // the last address the bar asked about
  std::string allowed_address_;          // the sign-in site the user just allowed
  bool asked_in_this_load_ = false;
};

}  // namespace

void attach_view_fence(WebKitWebView* view, ViewStart start, std::shared_ptr<FenceRules> rules,
                       PopupHost popups) {
  ObjectState<ViewFence>::attach(view, view, start, std::move(rules), std::move(popups)).connect();
}

void set_up_server_view(WebKitWebView* view, ViewStart start, std::shared_ptr<FenceRules> rules,
                        PopupHost popups) {
  attach_view_fence(view, start, std::move(rules), std::move(popups));
}

}  // namespace verdanta::shell::gtk
