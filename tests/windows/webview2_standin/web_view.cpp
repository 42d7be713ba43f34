/*
 * Plays the browser's part for the code under test: it fills the COM tables of the view and its
 * settings and walks each top-level navigation through its events. Navigate calls navigate, which
 * posts start; start raises NavigationStarting and posts itself again for a redirect, or else
 * load; load gets the document, raises ContentLoading and posts complete, which raises
 * NavigationCompleted. These steps share navigation_ and closed_: start, load and complete return
 * early once the view is closed or a newer navigation has taken the next number. The table methods
 * are lambdas without captures that reach their object through self.
 */
#include "web_view.hpp"

namespace standin {
namespace {

// Returned once close has run by Navigate, ExecuteScript, AddScriptToExecuteOnDocumentCreated and
// both PostWebMessage methods; the filter methods and the getters do not look at closed_.
constexpr HRESULT kClosed = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);

std::wstring scheme_of(const std::wstring& uri) {
  const auto colon = uri.find(L':');
  return colon == std::wstring::npos ? std::wstring() : uri.substr(0, colon);
}

// The SDK's filters: `*` stands for any run of characters.
bool matches(const std::wstring& pattern, const std::wstring& uri) {
  // Goes through both texts once and backs up only to the last `*`: `star` is its place in the
  // pattern, `resume` the first character of the address it has not taken. With `a*c` and `abcc`,
  // the star takes nothing, then `b`, then `bc`, and the last `c` of both texts meets.
  std::size_t at = 0;
  std::size_t star = std::wstring::npos;
  std::size_t resume = 0;
  std::size_t in = 0;
  while (in < uri.size()) {
    // A `?` in the pattern takes exactly one character, whichever it is.
    if (at < pattern.size() && (pattern[at] == uri[in] || pattern[at] == L'?')) {
      ++at;
      ++in;
    } else if (at < pattern.size() && pattern[at] == L'*') {
      // The star takes nothing at first; the branch below widens it when the rest of the pattern
      // does not fit.
      star = at++;
      resume = in;
    } else if (star != std::wstring::npos) {
      // The last star takes one more character and the pattern after it is tried afresh. Earlier
      // stars need no second try, since the last one can take whatever they would have.
      at = star + 1;
      in = ++resume;
    } else {
      // No star came before, so nothing can be widened and the mismatch is final.
      return false;
    }
  }
  while (at < pattern.size() && pattern[at] == L'*') {
    ++at;
  }
  return at == pattern.size();
}

}  // namespace

// The setters keep the BOOL as given and write it to the journal as a number, `1` for TRUE; the
// getters leave no trace there.
void Settings::implement(ICoreWebView2SettingsVtbl& table) {
  using S = ICoreWebView2Settings;
  table.get_IsWebMessageEnabled = [](S* object, BOOL* out) -> HRESULT {
    *out = self(object)->web_messages;
    return S_OK;
  };
  table.put_IsWebMessageEnabled = [](S* object, BOOL value) -> HRESULT {
    self(object)->web_messages = value;
    note(view_name(self(object)->view_id_) + ": IsWebMessageEnabled " + std::to_string(value));
    return S_OK;
  };
  table.get_AreHostObjectsAllowed = [](S* object, BOOL* out) -> HRESULT {
    *out = self(object)->host_objects;
    return S_OK;
  };
  table.put_AreHostObjectsAllowed = [](S* object, BOOL value) -> HRESULT {
    self(object)->host_objects = value;
    note(view_name(self(object)->view_id_) + ": AreHostObjectsAllowed " + std::to_string(value));
    return S_OK;
  };
  table.get_IsStatusBarEnabled = [](S* object, BOOL* out) -> HRESULT {
    *out = self(object)->status_bar;
    return S_OK;
  };
  table.put_IsStatusBarEnabled = [](S* object, BOOL value) -> HRESULT {
    self(object)->status_bar = value;
    note(view_name(self(object)->view_id_) + ": IsStatusBarEnabled " + std::to_string(value));
    return S_OK;
  };
}

// The id is the index the view is about to take in state().views: with two entries there it
// becomes 2. It must stay the first member declared, because members are initialised in that order
// and the settings and event sources are built from it.
View::View(Environment* environment, HWND parent)
    : id_(static_cast<int>(state().views.size())),
      parent_(parent),
      environment_(environment),
      settings_(Ref<Settings>::adopt(new Settings(id_))),
      navigation_starting_("NavigationStarting", id_),
      content_loading_("ContentLoading", id_),
      navigation_completed_("NavigationCompleted", id_),
      new_window_requested_("NewWindowRequested", id_),
      window_close_requested_("WindowCloseRequested", id_),
      web_message_received_("WebMessageReceived", id_),
      web_resource_requested_("WebResourceRequested", id_),
      permission_requested_("PermissionRequested", id_),
      download_starting_("DownloadStarting", id_),
      frame_navigation_starting_("FrameNavigationStarting", id_),
      launching_external_uri_scheme_("LaunchingExternalUriScheme", id_),
      basic_authentication_requested_("BasicAuthenticationRequested", id_),
      client_certificate_requested_("ClientCertificateRequested", id_),
      document_title_changed_("DocumentTitleChanged", id_),
      process_failed_("ProcessFailed", id_),
      notification_received_("NotificationReceived", id_) {
  state().views.push_back(this);
}

View::~View() {
  // The slot is emptied, not erased: erasing would move the later views down and their ids would
  // no longer be their indexes. Whoever walks the list has to expect null entries.
  state().views[static_cast<std::size_t>(id_)] = nullptr;
}

// The version limit is read at each QueryInterface, so a change to it also affects views that
// already exist.
void View::implement(ViewTable& table) {
  using V = ViewInterface;
  // A runtime older than the SDK lacks the newer versions of the view.
  table.QueryInterface = [](V* object, REFIID iid, void** out) -> HRESULT {
    if (out == nullptr) {
      return E_POINTER;
    }
    *out = nullptr;
    // IUnknown is answered whatever the runtime's version is.
    bool known = IsEqualIID(iid, IID_IUnknown);
    int version = 0;
    // The version is the place in kInterfaces, counted from 1, so that list must stay ascending
    // and without gaps. With interface_version 3, ICoreWebView2_3 is answered and ICoreWebView2_4
    // gets E_NOINTERFACE.
    for (const IID* also : kInterfaces) {
      ++version;
      known = known || (IsEqualIID(iid, *also) && version <= state().interface_version);
    }
    if (!known) {
      return E_NOINTERFACE;
    }
    // The caller owns the new reference. One pointer serves for all versions, since each version's
    // table begins with the methods of the one before.
    self(object)->add_ref();
    *out = object;
    return S_OK;
  };
  table.get_Settings = [](V* object, ICoreWebView2Settings** out) {
    return self(object)->settings_.give(out);
  };
  table.get_Source = [](V* object, LPWSTR* out) { return give_string(self(object)->source_, out); };
  table.Navigate = [](V* object, LPCWSTR uri) -> HRESULT {
    View* view = self(object);
    if (view->closed_) {
      return kClosed;
    }
    if (uri == nullptr) {
      return E_INVALIDARG;
    }
    note(view->name() + ": Navigate " + utf8(uri));
    // A call by the application counts as not user-initiated. S_OK only means that the navigation
    // was accepted; how it ends is told by the events.
    view->navigate(uri, false);
    return S_OK;
  };
  table.ExecuteScript = [](V* object, LPCWSTR script,
                           ICoreWebView2ExecuteScriptCompletedHandler* done) -> HRESULT {
    View* view = self(object);
    if (view->closed_) {
      return kClosed;
    }
    note(view->name() + ": ExecuteScript " + utf8(script));
    // The script is not run: a caller that passes a handler gets the JSON text `null` as its
    // result. The Ref holds the handler until the posted call is over.
    if (done != nullptr) {
      post([done = Ref<ICoreWebView2ExecuteScriptCompletedHandler>(done)] {
        done->lpVtbl->Invoke(done.get(), S_OK, L"null");
      });
    }
    return S_OK;
  };
  table.AddScriptToExecuteOnDocumentCreated =
      [](V* object, LPCWSTR script,
         ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) -> HRESULT {
    View* view = self(object);
    if (view->closed_) {
      return kClosed;
    }
    // The first line says which script it is; the whole would fill the journal.
    const std::string text = utf8(script);
    note(view->name() + ": AddScriptToExecuteOnDocumentCreated " + text.substr(0, text.find('\n')));
    // The script holds for the documents created once it has been added, which the completion
    // tells; a navigation started before may find it missing.
    ++view->scripts_being_added_;
    auto added = [view = Ref<View>(view),
                  done =
                      Ref<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(done)] {
      // The counters move even when the caller gave no handler, which is why the null test stands
      // in here and not around the posting.
      --view->scripts_being_added_;
      ++view->scripts_;
      if (done) {
        done->lpVtbl->Invoke(done.get(), S_OK, L"script-1");
      }
    };
    // While scripts are held, the completion waits in held_scripts instead of the message loop,
    // and a document loaded meanwhile is noted with `1 still being added`.
    if (state().hold_scripts) {
      state().held_scripts.push_back(std::move(added));
    } else {
      post(std::move(added));
    }
    return S_OK;
  };
  table.PostWebMessageAsJson = [](V* object, LPCWSTR json) -> HRESULT {
    View* view = self(object);
    if (view->closed_) {
      return kClosed;
    }
    note(view->name() + ": PostWebMessageAsJson " + utf8(json));
    return S_OK;
  };
  table.PostWebMessageAsString = [](V* object, LPCWSTR text) -> HRESULT {
    View* view = self(object);
    if (view->closed_) {
      return kClosed;
    }
    note(view->name() + ": PostWebMessageAsString " + utf8(text));
    return S_OK;
  };
  table.AddWebResourceRequestedFilter = [](V* object, LPCWSTR uri,
                                           COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) -> HRESULT {
    if (uri == nullptr) {
      return E_INVALIDARG;
    }
    // Equal filters are not merged: one added twice has to be removed twice.
    self(object)->filters_.push_back({uri, context});
    note(self(object)->name() + ": AddWebResourceRequestedFilter " + utf8(uri));
    return S_OK;
  };
  table.RemoveWebResourceRequestedFilter =
      [](V* object, LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) -> HRESULT {
    auto& filters = self(object)->filters_;
    // Compares the pattern as text, without its wildcards, together with the context, and removes
    // the first equal entry. It returns at once, because the erasure makes the iterator invalid.
    for (auto kept = filters.begin(); kept != filters.end(); ++kept) {
      if (uri != nullptr && kept->pattern == uri && kept->context == context) {
        filters.erase(kept);
        return S_OK;
      }
    }
    return E_INVALIDARG;
  };
  STANDIN_EVENT(NavigationStarting, ICoreWebView2NavigationStartingEventHandler,
                navigation_starting_);
  STANDIN_EVENT(ContentLoading, ICoreWebView2ContentLoadingEventHandler, content_loading_);
  STANDIN_EVENT(NavigationCompleted, ICoreWebView2NavigationCompletedEventHandler,
                navigation_completed_);
  STANDIN_EVENT(NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler,
                new_window_requested_);
  STANDIN_EVENT(WindowCloseRequested, ICoreWebView2WindowCloseRequestedEventHandler,
                window_close_requested_);
  STANDIN_EVENT(WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler,
                web_message_received_);
  STANDIN_EVENT(WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler,
                web_resource_requested_);
  STANDIN_EVENT(PermissionRequested, ICoreWebView2PermissionRequestedEventHandler,
                permission_requested_);
  STANDIN_EVENT(DownloadStarting, ICoreWebView2DownloadStartingEventHandler, download_starting_);
  implement_page_events(table);
  implement_daily(table);
}

// Steps already posted still run, but find the flag set and return before they raise anything.
void View::close() {
  closed_ = true;
}

void View::navigate(const std::wstring& uri, bool user_initiated) {
  // A new navigation replaces the one under way, which then raises nothing more.
  const UINT64 navigation = ++navigation_;
  // The number is taken now and compared later. After two calls in a row the first start carries 1
  // while navigation_ is already 2, so only the second raises events. The Ref keeps the view alive
  // until the posted step has run.
  post([view = Ref<View>(this), uri, user_initiated, navigation] {
    view->start(uri, user_initiated, false, navigation);
  });
}

void View::start(const std::wstring& uri, bool user_initiated, bool redirected, UINT64 navigation) {
  if (closed_ || navigation != navigation_) {
    return;
  }
  auto args = Ref<NavigationStartingArgs>::adopt(new NavigationStartingArgs);
  args->uri = uri;
  args->user_initiated = user_initiated ? TRUE : FALSE;
  args->redirected = redirected ? TRUE : FALSE;
  args->navigation_id = navigation;
  note(name() + ": NavigationStarting " + utf8(uri) + (redirected ? " (redirected)" : ""));
  navigation_starting_.raise(as_view(), args->com());
  // Read after the raise, since the handlers set it. It comes before the redirect lookup, so a
  // cancelled address is not followed; ContentLoading is not raised and source_ stays as it was.
  if (args->cancel) {
    note(name() + ": cancelled " + utf8(uri));
    if (state().cancelled_navigations_complete) {
      post([view = Ref<View>(this), uri, navigation] {
        view->complete(uri, navigation,
                       {false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED, 0});
      });
    }
    return;
  }
  // A redirect keeps the navigation's number: with `a` sent to `b`, NavigationStarting comes twice
  // with one id, the second time marked as redirected.
  const auto redirect = state().redirects.find(uri);
  if (redirect != state().redirects.end()) {
    post([view = Ref<View>(this), to = redirect->second, user_initiated, navigation] {
      view->start(to, user_initiated, true, navigation);
    });
    return;
  }
  // Loading is a message of its own, so a Navigate or close made by a handler is noticed by the
  // check in load.
  post([view = Ref<View>(this), uri, navigation] { view->load(uri, navigation); });
}

void View::load(const std::wstring& uri, UINT64 navigation) {
  if (closed_ || navigation != navigation_) {
    return;
  }
  const std::wstring scheme = scheme_of(uri);
  const bool web =
      scheme == L"http" || scheme == L"https" || scheme == L"about" || scheme == L"data";
  // A scheme that is neither of the web nor registered ends the navigation here, with a journal
  // line but neither ContentLoading nor NavigationCompleted.
  if (!web && !environment_->registered_scheme(uri)) {
    note(name() + ": no scheme of this environment: " + utf8(uri));
    return;
  }
  auto finish = [view = Ref<View>(this), uri, navigation,
                 web](const WebResourceResponse* response) {
    // The outcome the test chose; else what the shell served, or what the network gave.
    LoadOutcome outcome;
    if (const auto chosen = state().outcomes.find(uri); chosen != state().outcomes.end()) {
      outcome = chosen->second;
    } else if (response != nullptr) {
      outcome.http_status = response->status;
    } else if (!web) {
      // A registered scheme has no network to fall back on, so an unserved document fails. An
      // unserved web address keeps the defaults of LoadOutcome.
      outcome = {false, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, 0};
    }
    // Checked again because the response may come well after load has returned; a late one would
    // otherwise put the old address over that of a newer document.
    if (view->closed_ || navigation != view->navigation_) {
      return;
    }
    // Set before ContentLoading is raised, so a handler that asks for get_Source gets the new
    // address.
    view->source_ = uri;
    note(view->name() + ": document " + utf8(uri) + " with " + std::to_string(view->scripts_) +
         " scripts" +
         (view->scripts_being_added_ > 0
              ? ", " + std::to_string(view->scripts_being_added_) + " still being added"
              : std::string()));
    auto loading = Ref<ContentLoadingArgs>::adopt(new ContentLoadingArgs);
    loading->error_page = outcome.success ? FALSE : TRUE;
    loading->navigation_id = navigation;
    view->content_loading_.raise(view->as_view(), loading->com());
    post([view, uri, navigation, outcome] { view->complete(uri, navigation, outcome); });
  };
  if (filtered(uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT)) {
    serve(uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT, std::move(finish));
  } else {
    // Without a matching filter no WebResourceRequested is raised, and ContentLoading follows
    // within this same call.
    finish(nullptr);
  }
}

void View::complete(const std::wstring& uri, UINT64 navigation, const LoadOutcome& outcome) {
  if (closed_ || navigation != navigation_) {
    return;
  }
  auto args = Ref<NavigationCompletedArgs>::adopt(new NavigationCompletedArgs);
  args->success = outcome.success ? TRUE : FALSE;
  args->web_error_status = outcome.web_error_status;
  args->http_status = outcome.http_status;
  args->navigation_id = navigation;
  note(name() + ": NavigationCompleted " + utf8(uri) + " success " +
       std::to_string(outcome.success) + " status " + std::to_string(outcome.web_error_status) +
       " http " + std::to_string(outcome.http_status));
  navigation_completed_.raise(
      as_view(), reinterpret_cast<ICoreWebView2NavigationCompletedEventArgs*>(args->com()));
}

// The context and the pattern must both fit one filter: an entry for images does not take a
// document, even at the same address. One fitting entry is enough, so their order does not matter.
bool View::filtered(const std::wstring& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) const {
  for (const Filter& filter : filters_) {
    if ((filter.context == COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL || filter.context == context) &&
        matches(filter.pattern, uri)) {
      return true;
    }
  }
  return false;
}

void View::serve(const std::wstring& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                 std::function<void(WebResourceResponse*)> then) {
  auto args = Ref<WebResourceRequestedArgs>::adopt(new WebResourceRequestedArgs);
  args->request = Ref<WebResourceRequest>::adopt(new WebResourceRequest);
  args->request->uri = uri;
  args->context = context;
  // In place before the event is raised, so that a handler can already ask for a deferral.
  args->deferrals = std::make_shared<Deferrals>([view = Ref<View>(this), args, uri, then] {
    auto* response =
        args->response ? static_cast<WebResourceResponse*>(args->response.get()) : nullptr;
    if (response != nullptr) {
      note(view->name() + ": served " + utf8(uri) + " " + std::to_string(response->status) + " " +
           std::to_string(response->body().size()) + " bytes");
    } else {
      note(view->name() + ": not served " + utf8(uri));
    }
    then(response);
  });
  web_resource_requested_.raise(as_view(), args->com());
  // Comes after the raise, so that the handlers have had their turn to set a response.
  args->deferrals->handlers_returned();
}

}  // namespace standin
