/*
 * Makes a WebView2 view for a window in asynchronous steps and holds it to the window's rules
 * before it loads anything. Control runs from attach or adopt through on_environment to
 * on_controller, which sets up guards, hooks and redirects in a fixed order, then either navigates
 * to the first address or hands the view over as a popup's new window. Both outcomes end in
 * finish, which settles a waiting popup and then reports through on_ready_. Handlers that need the
 * object reach it through a weak reference to self_, so a late call finds nothing to act on.
 * Sign-in questions, zoom, printing and scripts work on the finished view.
 */
#include "backends/win32/web_view.hpp"

#include <cmath>
#include "backends/win32/authentication_certificates.hpp"
#include "backends/win32/authentication_requests.hpp"

#include "backends/win32/environment_options.hpp"
#include "backends/win32/external_schemes.hpp"
#include "backends/win32/sign_in_bar.hpp"
#include "backends/win32/view_parts.hpp"
#include "platform/os_error_text.hpp"
#include "platform/windows/wide_text.hpp"
#include "window_rules/view_policy.hpp"

namespace verdanta::shell::win32 {

namespace {

// The runtime's statuses carry the same numbers; those newer than the offline decision knows
// (a failed redirect, credentials asked for) count as unknown.
WebErrorStatus web_error_status(COREWEBVIEW2_WEB_ERROR_STATUS status) {
  switch (status) {
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_COMMON_NAME_IS_INCORRECT:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_EXPIRED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CLIENT_CERTIFICATE_CONTAINS_ERRORS:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_REVOKED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID:
    case COREWEBVIEW2_WEB_ERROR_STATUS_SERVER_UNREACHABLE:
    case COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT:
    case COREWEBVIEW2_WEB_ERROR_STATUS_ERROR_HTTP_INVALID_SERVER_RESPONSE:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_RESET:
    case COREWEBVIEW2_WEB_ERROR_STATUS_DISCONNECTED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT:
    case COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED:
      // The cast holds only for the statuses listed above; one added here needs an enumerator with
      // the same number in WebErrorStatus, otherwise the offline decision would see a value it has
      // no name for.
      return static_cast<WebErrorStatus>(status);
    default:
      return WebErrorStatus::unknown;
  }
}

using EnvironmentDone = ComCallback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                    IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                    HRESULT, ICoreWebView2Environment*>;
using ControllerDone = ComCallback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                   IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                   HRESULT, ICoreWebView2Controller*>;
using NavigationStarting = ComCallback<ICoreWebView2NavigationStartingEventHandler,
                                       IID_ICoreWebView2NavigationStartingEventHandler,
                                       ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*>;
using NewWindowRequested = ComCallback<ICoreWebView2NewWindowRequestedEventHandler,
                                       IID_ICoreWebView2NewWindowRequestedEventHandler,
                                       ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*>;
using WindowCloseRequested =
    ComCallback<ICoreWebView2WindowCloseRequestedEventHandler,
                IID_ICoreWebView2WindowCloseRequestedEventHandler, ICoreWebView2*, IUnknown*>;
using ContentLoading = ComCallback<ICoreWebView2ContentLoadingEventHandler,
                                   IID_ICoreWebView2ContentLoadingEventHandler, ICoreWebView2*,
                                   ICoreWebView2ContentLoadingEventArgs*>;
using NavigationCompleted = ComCallback<ICoreWebView2NavigationCompletedEventHandler,
                                        IID_ICoreWebView2NavigationCompletedEventHandler,
                                        ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*>;

std::string failure_text(HRESULT result) {
  return platform::os_error_text(static_cast<int>(result));
}

// What a runtime older than the interfaces the view is held with answers: creation fails with
// this, or the view lacks the newest of them.
constexpr HRESULT kRuntimeTooOld = HRESULT_FROM_WIN32(ERROR_PRODUCT_VERSION);

// Two codes mean the same to the user: the first comes from creation, E_NOINTERFACE from the query
// for ICoreWebView2_18 in on_controller.
bool means_too_old(HRESULT result) {
  return result == kRuntimeTooOld || result == E_NOINTERFACE;
}

}  // namespace

// Stores its arguments and starts nothing; attach and adopt do that. services_ is kept as a
// reference, so the services must outlive the view. self_ holds a plain pointer to this object
// inside a shared block, which lets handlers keep a weak reference without owning the view.
WebView::WebView(HWND window, std::string address, WindowHooks hooks,
                 std::optional<OfflineRedirect> offline, ViewRules rules,
                 const ViewServices& services, std::function<void(Result<void>)> on_ready)
    : window_(window),
      address_(std::move(address)),
      hooks_(std::move(hooks)),
      offline_(std::move(offline)),
      rules_(std::move(rules)),
      services_(services),
      on_ready_(std::move(on_ready)),
      self_(std::make_shared<WebView*>(this)) {}

// Clears the shared pointer first, so that a handler called during the teardown finds null and
// does nothing. A handler that has already locked self_ keeps the block alive, not the view, which
// is why handlers test both the lock and the pointer inside.
WebView::~WebView() {
  *self_ = nullptr;
  // A popup whose view was never made opens nothing.
  if (popup_) {
    // popup_ is still set only if finish has not run, since finish empties it; the popup is
    // therefore not answered twice.
    refuse(*popup_);
  }
  // The handlers go before the view they serve.
  tokens_.remove_all();
  if (controller_) {
    controller_->Close();
  }
}

// Returns the view while it is still empty; the rest happens when the runtime calls back into
// on_environment. If the runtime refuses at once, the view is dropped here and the reason is the
// return value, not a call to on_ready by this function.
Result<std::unique_ptr<WebView>> WebView::attach(const WebView2Loader& loader, HWND window,
                                                 const std::filesystem::path& data_folder,
                                                 std::string address, WindowHooks hooks,
                                                 std::optional<OfflineRedirect> offline,
                                                 ViewRules rules, const ViewServices& services,
                                                 std::function<void(Result<void>)> on_ready) {
  std::unique_ptr<WebView> view(new WebView(window, std::move(address), std::move(hooks),
                                            std::move(offline), std::move(rules), services,
                                            std::move(on_ready)));
  // The caller may destroy the view while the runtime is still making the environment, so the
  // handler holds it weakly. Once the view is gone, it answers S_OK and lets the environment go.
  std::weak_ptr<WebView*> self = view->self_;
  ComReference<EnvironmentDone> done(EnvironmentDone::make(
      [self](HRESULT result, ICoreWebView2Environment* environment) -> HRESULT {
        const auto alive = self.lock();
        return alive && *alive ? (*alive)->on_environment(result, environment) : S_OK;
      }));
  ComReference<ICoreWebView2EnvironmentOptions> options(make_environment_options());
  const HRESULT started =
      loader.create_environment(data_folder.wstring(), options.get(), done.get());
  if (FAILED(started)) {
    return fail("Microsoft Edge WebView2 ließ sich nicht starten: " + failure_text(started));
  }
  return view;
}

// Skips the first step, because the opener's environment exists already, and enters on_environment
// directly. The address stays empty, as a popup's view does not navigate by itself. If making the
// controller fails at once, on_ready runs before this function returns.
std::unique_ptr<WebView> WebView::adopt(ICoreWebView2Environment* environment, HWND window,
                                        WindowHooks hooks, std::optional<OfflineRedirect> offline,
                                        ViewRules rules, const ViewServices& services,
                                        PendingPopup popup,
                                        std::function<void(Result<void>)> on_ready) {
  std::unique_ptr<WebView> view(new WebView(window, std::string(), std::move(hooks),
                                            std::move(offline), std::move(rules), services,
                                            std::move(on_ready)));
  // Has to be set before on_environment: add_hooks, on_controller and finish all tell a popup's
  // view from a window's own by popup_.
  view->popup_ = std::move(popup);
  view->on_environment(S_OK, environment);
  return view;
}

// Settles the popup before on_ready_ hears of the result: completing the deferral lets the runtime
// go on with the new window, a failure refuses it. The callers return after this call without
// using the view again; keep it so, as on_ready_ is foreign code.
void WebView::finish(Result<void> made) {
  if (popup_) {
    if (made) {
      popup_->deferral->Complete();
    } else {
      refuse(*popup_);
    }
    popup_.reset();
  }
  on_ready_(std::move(made));
}

// Keeps the environment and asks for the controller. Failures go to finish by way of fail_with,
// not back to the runtime, hence S_OK on each path.
HRESULT WebView::on_environment(HRESULT result, ICoreWebView2Environment* environment) {
  if (FAILED(result) || environment == nullptr) {
    fail_with("Microsoft Edge WebView2 ließ sich nicht starten: " + failure_text(result), result);
    return S_OK;
  }
  // The pointer is only lent for the length of the callback, while environment_ releases what it
  // holds; without this reference of its own it would release one it never had. The controller
  // below is kept in the same way.
  environment->AddRef();
  *environment_.put() = environment;
  std::weak_ptr<WebView*> self = self_;
  ComReference<ControllerDone> done(
      ControllerDone::make([self](HRESULT made, ICoreWebView2Controller* controller) -> HRESULT {
        const auto alive = self.lock();
        return alive && *alive ? (*alive)->on_controller(made, controller) : S_OK;
      }));
  const HRESULT started = environment->CreateCoreWebView2Controller(window_, done.get());
  if (FAILED(started)) {
    fail_with("Die Webansicht ließ sich nicht anlegen: " + failure_text(started), started);
  }
  return S_OK;
}

// Sets up the view step by step, and the first step that fails ends the making with its reason.
// Handlers registered up to then stay in tokens_ until the destructor removes them. Nothing has
// been loaded at that point, so no page runs with only part of the rules in force.
HRESULT WebView::on_controller(HRESULT result, ICoreWebView2Controller* controller) {
  if (FAILED(result) || controller == nullptr) {
    fail_with("Die Webansicht ließ sich nicht anlegen: " + failure_text(result), result);
    return S_OK;
  }
  controller->AddRef();
  *controller_.put() = controller;
  // This getter hands over a reference that the caller owns, so unlike the controller the view
  // needs no AddRef.
  const HRESULT got = controller->get_CoreWebView2(view_.put());
  if (FAILED(got) || !view_) {
    finish(fail("Die Webansicht ließ sich nicht anlegen: " + failure_text(got)));
    return S_OK;
  }
  // The guards below need the runtime's newest view interface that the program uses.
  {
    // Asks only whether the interface exists; the reference is released at the end of the block.
    // An older runtime answers E_NOINTERFACE, which fail_with turns into the message about a
    // runtime that is too old, instead of a later step failing with a less telling text.
    ComReference<ICoreWebView2_18> newest;
    if (const HRESULT asked =
            view_->QueryInterface(IID_ICoreWebView2_18, reinterpret_cast<void**>(newest.put()));
        FAILED(asked)) {
      fail_with("Die Webansicht ließ sich nicht anlegen: " + failure_text(asked), asked);
      return S_OK;
    }
  }
  // A new controller has no useful bounds yet, and any size the window took before now reached
  // only client_, so the current client area is read afresh.
  RECT client{};
  GetClientRect(window_, &client);
  resize(client);
  if (auto guarded = guard_view(window_, view_.get(), rules_, services_, frames_, tokens_);
      !guarded) {
    finish(fail("Die Webansicht ließ sich nicht einrichten: " + guarded.error()));
    return S_OK;
  }
  if (auto hooked = add_hooks(); !hooked) {
    finish(fail("Die Webansicht ließ sich nicht einrichten: " + hooked.error()));
    return S_OK;
  }
  if (auto followed = follow_sign_in_pages(); !followed) {
    finish(fail("Die Webansicht ließ sich nicht einrichten: " + followed.error()));
    return S_OK;
  }
  if (auto fenced = fence_frames(view_.get(), rules_, frames_, tokens_); !fenced) {
    finish(fail("Die Webansicht ließ sich nicht einrichten: " + fenced.error()));
    return S_OK;
  }
  if (auto fenced = fence_external_schemes(view_.get(), rules_, hooks_.allow_navigation, tokens_);
      !fenced) {
    finish(fail("Die Webansicht ließ sich nicht einrichten: " + fenced.error()));
    return S_OK;
  }
  if (auto answered = answer_basic_authentication(window_, view_.get(), rules_, services_, frames_,
                                                  hooks_.sign_in.sites, tokens_);
      !answered) {
    finish(fail("Die Webansicht ließ sich nicht einrichten: " + answered.error()));
    return S_OK;
  }
  if (auto answered =
          answer_client_certificates(window_, view_.get(), rules_, services_, frames_, tokens_);
      !answered) {
    finish(fail("Die Webansicht ließ sich nicht einrichten: " + answered.error()));
    return S_OK;
  }
  // Installed before the first navigation, so that a first load which fails already leads to the
  // offline page.
  if (offline_) {
    if (auto installed = install_offline_redirect(offline_->address, offline_->wants_offline_page);
        !installed) {
      finish(fail("Die Webansicht ließ sich nicht einrichten: " + installed.error()));
      return S_OK;
    }
  }
  if (auto watched = watch_page_and_processes(); !watched) {
    finish(fail("Die Webansicht ließ sich nicht einrichten: " + watched.error()));
    return S_OK;
  }
  // A popup's view serves the asset origin only once it is the new window: what is set up for
  // WebResourceRequested before put_NewWindow does not hold.
  if (popup_) {
    if (FAILED(popup_->request->put_NewWindow(view_.get()))) {
      finish(fail("Das neue Fenster ließ sich nicht öffnen."));
      return S_OK;
    }
    // No Navigate here: the runtime loads the requested page into the new window once finish has
    // completed the deferral.
    finish(serve_assets(environment_.get(), view_.get(), rules_, services_, tokens_));
    return S_OK;
  }
  if (auto served = serve_assets(environment_.get(), view_.get(), rules_, services_, tokens_);
      !served) {
    finish(fail("Die Webansicht ließ sich nicht einrichten: " + served.error()));
    return S_OK;
  }
  // Without the bridge there is no script to wait for, so the first load starts at once. With it,
  // on_ready_ runs only after the script's callback below.
  if (!rules_.command_bridge) {
    navigate_first();
    return S_OK;
  }
  // The first page finds the bridge only if its script is in place before the navigation.
  add_bridge_script(view_.get(), [self = std::weak_ptr<WebView*>(self_)](Result<void> added) {
    // The script is added asynchronously, and the window may have closed in the meantime; then
    // there is no view left to navigate or to report on.
    const auto alive = self.lock();
    if (!alive || *alive == nullptr) {
      return;
    }
    if (!added) {
      (*alive)->finish(fail("Die Webansicht ließ sich nicht einrichten: " + added.error()));
    } else {
      (*alive)->navigate_first();
    }
  });
  return S_OK;
}

// Success means that the load has started, not that the page arrived. A server that cannot be
// reached shows up later, in the NavigationCompleted handler of the offline redirect.
void WebView::navigate_first() {
  const HRESULT navigated = view_->Navigate(platform::wide_from_utf8(address_).c_str());
  finish(SUCCEEDED(navigated)
             ? Result<void>()
             : fail("Die Seite ließ sich nicht laden: " + failure_text(navigated)));
}

// The flag is set before finish, because on_ready_ runs inside finish and may ask
// runtime_too_old(). With E_NOINTERFACE, for example, the flag becomes true and the reason follows
// the sentence about the old runtime; with E_FAIL it stays false and the reason stands alone.
void WebView::fail_with(const std::string& reason, HRESULT result) {
  runtime_too_old_ = means_too_old(result);
  finish(runtime_too_old_ ? fail("Die installierte Laufzeitumgebung Microsoft Edge WebView2 ist "
                                 "zu alt: " +
                                 reason)
                          : fail(reason));
}

// Top-level navigations and new windows pass the window's hooks; a refused one stays undone.
Result<void> WebView::add_hooks() {
  // The sign-in decision is made inside this handler too, so a window without allow_navigation has
  // neither check here.
  if (hooks_.allow_navigation) {
    // The addresses of the load under way, for its redirects.
    auto trail = std::make_shared<std::vector<std::string>>();
    ComReference<NavigationStarting> starting(NavigationStarting::make(
        [hook = hooks_.allow_navigation, self = std::weak_ptr<WebView*>(self_), trail](
            ICoreWebView2* view, ICoreWebView2NavigationStartingEventArgs* args) {
          wchar_t* uri = nullptr;
          const std::optional<std::string> address = take_string(args->get_Uri(&uri), uri);
          // This event comes for the top-level document only; frames have events of their own.
          BOOL by_user = FALSE;
          const bool user_gesture = SUCCEEDED(args->get_IsUserInitiated(&by_user)) && by_user;
          if (!address) {
            // An address that cannot be read cannot be judged, so the load is refused.
            args->put_Cancel(TRUE);
            return S_OK;
          }
          BOOL redirected = FALSE;
          // A load that is no redirect starts a new trail, and a failed query counts as one. Say A
          // redirects to B and B to C: at A the trail is emptied, at B it holds A, at C it holds A
          // and B. A later load of D empties it again.
          if (FAILED(args->get_IsRedirected(&redirected)) || !redirected) {
            trail->clear();
          }
          wchar_t* source = nullptr;
          const Navigation navigation{
              .address = *address,
              .user_gesture = user_gesture,
              .top_level = true,
              .redirected_from = *trail,
              .started_from = take_string(view->get_Source(&source), source).value_or("")};
          // Added only after the navigation is built, so that an address does not appear among its
          // own redirects.
          trail->push_back(*address);
          const auto alive = self.lock();
          // A sign-in decision outranks the hook: true lets the load go on and false cancels it,
          // in both cases without asking the hook. Only nullopt, also the result when the view is
          // gone, leaves it to the hook, of which the handler has its own copy.
          const auto decided =
              alive && *alive ? (*alive)->sign_in_decision(navigation) : std::optional<bool>();
          if (decided ? !*decided : !hook(navigation)) {
            args->put_Cancel(TRUE);
          }
          return S_OK;
        }));
    if (auto added = tokens_.add(view_.get(), &ICoreWebView2::add_NavigationStarting,
                                 &ICoreWebView2::remove_NavigationStarting, starting.get());
        !added) {
      return added;
    }
  }
  // A popup is held to its window's rules like the window's own view; without a hook, or in the
  // window with the bridge, nothing opens.
  ComReference<NewWindowRequested> requested(
      NewWindowRequested::make([self = std::weak_ptr<WebView*>(self_)](
                                   ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
        const auto alive = self.lock();
        WebView* opener = alive ? *alive : nullptr;
        wchar_t* uri = nullptr;
        const std::optional<std::string> address = take_string(args->get_Uri(&uri), uri);
        BOOL by_user = FALSE;
        const bool user_gesture = SUCCEEDED(args->get_IsUserInitiated(&by_user)) && by_user;
        // Nothing here tells which frame asks, so no page counts as the server's own document.
        if (opener == nullptr || !window_rules::opens_popups(opener->rules_.command_bridge) ||
            !opener->hooks_.allow_new_window || !opener->services_.open_popup || !address ||
            !opener->hooks_.allow_new_window(window_rules::popup_navigation(
                *address, user_gesture, std::nullopt, opener->rules_.server_origin))) {
          // Handled without a new window set means that the runtime opens none, neither ours nor
          // one of its own.
          return args->put_Handled(TRUE);
        }
        // The popup's controller is made asynchronously, long after this handler returns. The
        // deferral keeps the request open until finish in the popup's view completes or refuses
        // it.
        ComReference<ICoreWebView2Deferral> deferral;
        if (HRESULT got = args->GetDeferral(deferral.put()); FAILED(got)) {
          args->put_Handled(TRUE);
          return got;
        }
        PendingPopup popup{keep(args), keep(deferral.get())};
        // The opener's environment goes along because the runtime accepts as new window only a
        // view made in the same one.
        opener->services_.open_popup(opener->rules_.label, opener->environment_.get(),
                                     std::move(popup));
        return S_OK;
      }));
  if (auto added = tokens_.add(view_.get(), &ICoreWebView2::add_NewWindowRequested,
                               &ICoreWebView2::remove_NewWindowRequested, requested.get());
      !added) {
    return added;
  }
  // window.close() of a page closes only a popup, which a page opened; the windows the program
  // opened stay, as in a browser, where a script closes only the windows a script opened.
  if (!popup_) {
    // Works because finish, which empties popup_, runs only after the hooks are in place.
    return {};
  }
  ComReference<WindowCloseRequested> close(
      WindowCloseRequested::make([window = window_](ICoreWebView2*, IUnknown*) {
        // Posted, not sent: the window closes from the message loop after this handler has
        // returned, so the view is not destroyed in the middle of its own event. The handler holds
        // only the window handle and needs no check of self_.
        PostMessageW(window, WM_CLOSE, 0, 0);
        return S_OK;
      }));
  return tokens_.add(view_.get(), &ICoreWebView2::add_WindowCloseRequested,
                     &ICoreWebView2::remove_WindowCloseRequested, close.get());
}

// Remembers the full client area even before there is a controller, and gives the page what the
// bar leaves of it. The bar's change callback calls this again with client_, so client_ must stay
// the whole area and not the reduced one.
void WebView::resize(const RECT& client) {
  client_ = client;
  if (controller_) {
    controller_->put_Bounds(sign_in_bar_ ? sign_in_bar_->place(client) : client);
  }
}

std::optional<bool> WebView::sign_in_decision(const Navigation& navigation) {
  if (!hooks_.sign_in.judge) {
    return std::nullopt;
  }
  // One pass for the address the user has just allowed, used up by the first match. It compares
  // exactly, which works because the address came from an earlier NavigationStarting event. A
  // redirect from there to another address is judged as usual.
  if (!allowed_address_.empty() && navigation.address == allowed_address_) {
    allowed_address_.clear();
    return true;
  }
  // The judge is told whether this page has asked before, so holding to one question per page
  // rests on its answer.
  switch (hooks_.sign_in.judge(navigation, asked_in_this_load_)) {
    case SignInAnswer::follow:
      return true;
    case SignInAnswer::ask:
      // Returning false cancels the load, so the page shown so far stays in place under the bar
      // while the user decides.
      ask_for_sign_in_site(navigation.address);
      return false;
    case SignInAnswer::fence:
      break;
  }
  return std::nullopt;
}

void WebView::ask_for_sign_in_site(const std::string& address) {
  // Made at the first question and then kept, so windows that never ask have no bar. The callbacks
  // may hold this plainly, since the view owns the bar.
  if (!sign_in_bar_) {
    sign_in_bar_ = std::make_unique<SignInBar>(window_);
    sign_in_bar_->on_change([this] { resize(client_); });
  }
  // A cancelled load brings no ContentLoading event, so this stays true until another page really
  // arrives.
  asked_in_this_load_ = true;
  sign_in_bar_->ask(address, [this, address] {
    hooks_.sign_in.allow(address);
    // Has to be set before Navigate, whose NavigationStarting event looks for it in
    // sign_in_decision. The address is captured by value, as the parameter is gone by the time the
    // user answers.
    allowed_address_ = address;
    if (view_) {
      view_->Navigate(platform::wide_from_utf8(address).c_str());
    }
  });
}

// A question belongs to the page that was shown when it came; the title follows the page.
Result<void> WebView::follow_sign_in_pages() {
  if (!hooks_.sign_in.judge) {
    return {};
  }
  ComReference<ContentLoading> loading(
      ContentLoading::make([self = std::weak_ptr<WebView*>(self_)](
                               ICoreWebView2* sender, ICoreWebView2ContentLoadingEventArgs*) {
        const auto alive = self.lock();
        if (!alive || *alive == nullptr) {
          return S_OK;
        }
        WebView& view = **alive;
        // ContentLoading comes only when a new page is really taking over. Doing this at
        // NavigationStarting would close the question together with the very load that raised it.
        view.asked_in_this_load_ = false;
        if (view.sign_in_bar_) {
          view.sign_in_bar_->close();
        }
        if (view.hooks_.sign_in.title && view.services_.show_sign_in_title) {
          wchar_t* source = nullptr;
          const auto address = take_string(sender->get_Source(&source), source);
          view.services_.show_sign_in_title(view.window_,
                                            view.hooks_.sign_in.title(address.value_or("")));
        }
        return S_OK;
      }));
  return tokens_.add(view_.get(), &ICoreWebView2::add_ContentLoading,
                     &ICoreWebView2::remove_ContentLoading, loading.get());
}

void WebView::window_moved() {
  if (controller_) {
    controller_->NotifyParentWindowPositionChanged();
  }
}

void WebView::window_activated() {
  if (retry_) {
    retry_->on_focus();
  }
}

void WebView::focus() {
  if (controller_) {
    controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  }
}

Result<void> WebView::print() {
  ComReference<ICoreWebView2_16> printing;
  // view_ is held by the oldest interface, so the printing one has to be queried for. A view that
  // is not made yet gives the same message as a runtime without printing.
  if (!view_ || FAILED(view_->QueryInterface(IID_ICoreWebView2_16,
                                             reinterpret_cast<void**>(printing.put())))) {
    return fail("Diese Version von Microsoft Edge WebView2 kann nicht drucken.");
  }
  return checked(printing->ShowPrintUI(COREWEBVIEW2_PRINT_DIALOG_KIND_BROWSER));
}

int WebView::zoom_percent() const {
  double factor = 1.0;
  if (controller_) {
    controller_->get_ZoomFactor(&factor);
  }
  // Rounded, because factors are rarely exact in binary: 1.15 * 100 gives 114.99999999999999,
  // which a plain cast would turn into 114 instead of 115.
  return static_cast<int>(std::lround(factor * 100));
}

void WebView::set_zoom_percent(int percent) {
  if (controller_) {
    // The divisor is a double on purpose; with whole numbers 125 / 100 would be 1 and the zoom
    // would be lost. Before the controller exists, the value is dropped, not kept for later.
    controller_->put_ZoomFactor(percent / 100.0);
  }
}

Result<void> WebView::evaluate_script(std::string_view script) {
  if (!view_) {
    return fail("Die Webansicht ist noch nicht bereit.");
  }
  // No completion handler is passed, so success says only that the runtime took the script; errors
  // the script throws in the page are not reported here.
  const HRESULT handed = view_->ExecuteScript(platform::wide_from_utf8(script).c_str(), nullptr);
  if (FAILED(handed)) {
    return fail(failure_text(handed));
  }
  return {};
}

std::optional<std::string> WebView::current_address() const {
  if (!view_) {
    return std::nullopt;
  }
  wchar_t* source = nullptr;
  return take_string(view_->get_Source(&source), source);
}

// The load of the offline page itself ends in this handler as well, so wants_offline_page must
// answer no for it, or the view would load that page over and over. The handler works on the
// sender and its own captures and never touches the WebView.
Result<void> WebView::install_offline_redirect(
    std::string offline_address, std::function<bool(const LoadOutcome&)> wants_offline_page) {
  if (!view_) {
    return fail("Die Webansicht ist noch nicht bereit.");
  }
  ComReference<NavigationCompleted> completed(NavigationCompleted::make(
      [offline = platform::wide_from_utf8(offline_address), wants = std::move(wants_offline_page)](
          ICoreWebView2* sender, ICoreWebView2NavigationCompletedEventArgs* args) -> HRESULT {
        BOOL success = FALSE;
        COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
        if (HRESULT read = args->get_IsSuccess(&success); FAILED(read)) {
          return read;
        }
        if (HRESULT read = args->get_WebErrorStatus(&status); FAILED(read)) {
          return read;
        }
        // The status code only where the runtime offers the second version of the arguments.
        int http_status = 0;
        // Where the second version is missing, http_status stays 0, which is no valid HTTP status,
        // and the decision rests on the other two values.
        ComReference<ICoreWebView2NavigationCompletedEventArgs2> second;
        if (SUCCEEDED(args->QueryInterface(IID_ICoreWebView2NavigationCompletedEventArgs2,
                                           reinterpret_cast<void**>(second.put())))) {
          if (HRESULT read = second->get_HttpStatusCode(&http_status); FAILED(read)) {
            return read;
          }
        }
        if (wants(LoadOutcome{success != FALSE, web_error_status(status), http_status})) {
          sender->Navigate(offline.c_str());
        }
        return S_OK;
      }));
  return tokens_.add(view_.get(), &ICoreWebView2::add_NavigationCompleted,
                     &ICoreWebView2::remove_NavigationCompleted, completed.get());
}

}  // namespace verdanta::shell::win32
