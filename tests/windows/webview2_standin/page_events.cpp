// Frames, schemes the system opens and the server's questions, as a page raises them.
#include "page_events.hpp"

#include "runtime_state.hpp"
#include "web_view.hpp"

namespace standin {
namespace {

// What the page may load itself; every other scheme is the system's to open.
bool web_scheme(const std::wstring& uri) {
  for (const wchar_t* scheme : {L"http:", L"https:", L"about:", L"data:", L"blob:"}) {
    // With position 0, rfind can only match at the very start, which makes this a prefix test that
    // never scans the rest of the address.
    if (uri.rfind(scheme, 0) == 0) {
      return true;
    }
  }
  return false;
}

// The BOOL getters for cancel, handled, user_initiated and IsProxy go through here, so their null
// check sits in one place.
HRESULT give_flag(BOOL value, BOOL* out) {
  if (out == nullptr) {
    return E_POINTER;
  }
  *out = value;
  return S_OK;
}

// Cancel and GetDeferral, alike in the arguments of every event that offers them.
template <class Self, class Args, class Vtbl>
void implement_cancel_and_deferral(Vtbl& table) {
  // The lambdas capture nothing, which lets them convert to the plain function pointers a C vtable
  // holds. Self is spelled out because a free function template has no class scope in which to
  // find self().
  table.get_Cancel = [](Args* object, BOOL* out) {
    return give_flag(Self::self(object)->cancel, out);
  };
  // Only stores the answer. Nothing is decided until the code that raised the event reads the
  // field, so the last value written wins.
  table.put_Cancel = [](Args* object, BOOL cancel) -> HRESULT {
    Self::self(object)->cancel = cancel;
    return S_OK;
  };
  // Dereferences deferrals without a check: whoever raises an event with these arguments must
  // assign deferrals first, as the methods of View below do.
  table.GetDeferral = [](Args* object, ICoreWebView2Deferral** out) {
    return Self::self(object)->deferrals->hand_out(out);
  };
}

}  // namespace

void LaunchingExternalUriSchemeArgs::implement(
    ICoreWebView2LaunchingExternalUriSchemeEventArgsVtbl& table) {
  using Args = ICoreWebView2LaunchingExternalUriSchemeEventArgs;
  table.get_Uri = [](Args* object, LPWSTR* out) { return give_string(self(object)->uri, out); };
  table.get_InitiatingOrigin = [](Args* object, LPWSTR* out) {
    return give_string(self(object)->initiating_origin, out);
  };
  table.get_IsUserInitiated = [](Args* object, BOOL* out) {
    return give_flag(self(object)->user_initiated, out);
  };
  // The class needs fields named cancel and deferrals for this to compile, as the template reaches
  // them by name.
  implement_cancel_and_deferral<LaunchingExternalUriSchemeArgs, Args>(table);
}

void BasicAuthenticationResponse::implement(ICoreWebView2BasicAuthenticationResponseVtbl& table) {
  using Response = ICoreWebView2BasicAuthenticationResponse;
  table.get_UserName = [](Response* object, LPWSTR* out) {
    return give_string(self(object)->user_name, out);
  };
  // A null pointer is stored as an empty string, since building a std::wstring from null is
  // undefined.
  table.put_UserName = [](Response* object, LPCWSTR value) -> HRESULT {
    self(object)->user_name = value == nullptr ? L"" : value;
    return S_OK;
  };
  table.get_Password = [](Response* object, LPWSTR* out) {
    return give_string(self(object)->password, out);
  };
  table.put_Password = [](Response* object, LPCWSTR value) -> HRESULT {
    self(object)->password = value == nullptr ? L"" : value;
    return S_OK;
  };
}

void BasicAuthenticationRequestedArgs::implement(
    ICoreWebView2BasicAuthenticationRequestedEventArgsVtbl& table) {
  using Args = ICoreWebView2BasicAuthenticationRequestedEventArgs;
  table.get_Uri = [](Args* object, LPWSTR* out) { return give_string(self(object)->uri, out); };
  table.get_Challenge = [](Args* object, LPWSTR* out) {
    return give_string(self(object)->challenge, out);
  };
  // Hands out the one response object created together with the arguments. A handler answers by
  // writing into it, and ask_basic_authentication later reads the same object.
  table.get_Response = [](Args* object, ICoreWebView2BasicAuthenticationResponse** out) {
    return self(object)->response.give(out);
  };
  implement_cancel_and_deferral<BasicAuthenticationRequestedArgs, Args>(table);
}

void ClientCertificate::implement(ICoreWebView2ClientCertificateVtbl& table) {
  using Certificate = ICoreWebView2ClientCertificate;
  table.get_DisplayName = [](Certificate* object, LPWSTR* out) {
    return give_string(self(object)->display_name, out);
  };
  // Derived from the display name, so a certificate named "Anna" has the subject "CN=Anna". The
  // issuer below is the same for every certificate.
  table.get_Subject = [](Certificate* object, LPWSTR* out) {
    return give_string(L"CN=" + self(object)->display_name, out);
  };
  table.get_Issuer = [](Certificate*, LPWSTR* out) { return give_string(L"CN=Team CA", out); };
  table.get_Kind = [](Certificate*, COREWEBVIEW2_CLIENT_CERTIFICATE_KIND* out) -> HRESULT {
    *out = COREWEBVIEW2_CLIENT_CERTIFICATE_KIND_OTHER;
    return S_OK;
  };
}

void ClientCertificateCollection::implement(ICoreWebView2ClientCertificateCollectionVtbl& table) {
  using Collection = ICoreWebView2ClientCertificateCollection;
  table.get_Count = [](Collection* object, UINT32* out) -> HRESULT {
    *out = static_cast<UINT32>(self(object)->certificates.size());
    return S_OK;
  };
  table.GetValueAtIndex = [](Collection* object, UINT32 index,
                             ICoreWebView2ClientCertificate** out) -> HRESULT {
    const auto& certificates = self(object)->certificates;
    // With two certificates the indices 0 and 1 pass and 2 is refused. The index is unsigned, so
    // no check for negative values is needed.
    if (index >= certificates.size()) {
      return E_INVALIDARG;
    }
    return certificates[index].give(out);
  };
}

void ClientCertificateRequestedArgs::implement(
    ICoreWebView2ClientCertificateRequestedEventArgsVtbl& table) {
  using Args = ICoreWebView2ClientCertificateRequestedEventArgs;
  table.get_Host = [](Args* object, LPWSTR* out) { return give_string(self(object)->host, out); };
  table.get_Port = [](Args* object, int* out) -> HRESULT {
    *out = self(object)->port;
    return S_OK;
  };
  table.get_IsProxy = [](Args*, BOOL* out) { return give_flag(FALSE, out); };
  table.get_MutuallyTrustedCertificates = [](Args* object,
                                             ICoreWebView2ClientCertificateCollection** out) {
    return self(object)->trusted.give(out);
  };
  table.get_SelectedCertificate = [](Args* object, ICoreWebView2ClientCertificate** out) {
    return self(object)->selected.give(out);
  };
  // Replaces any earlier selection. Selecting alone does not answer the request: the outcome looks
  // at handled before it looks at selected.
  table.put_SelectedCertificate = [](Args* object,
                                     ICoreWebView2ClientCertificate* value) -> HRESULT {
    self(object)->selected = Ref<ICoreWebView2ClientCertificate>(value);
    return S_OK;
  };
  table.get_Handled = [](Args* object, BOOL* out) { return give_flag(self(object)->handled, out); };
  table.put_Handled = [](Args* object, BOOL handled) -> HRESULT {
    self(object)->handled = handled;
    return S_OK;
  };
  implement_cancel_and_deferral<ClientCertificateRequestedArgs, Args>(table);
}

// Ties each event name and its handler interface to the member on which the methods below call
// raise. An event added here also needs a method that raises it.
void View::implement_page_events(ViewTable& table) {
  using V = ViewInterface;
  STANDIN_EVENT(FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler,
                frame_navigation_starting_);
  STANDIN_EVENT(LaunchingExternalUriScheme, ICoreWebView2LaunchingExternalUriSchemeEventHandler,
                launching_external_uri_scheme_);
  STANDIN_EVENT(ClientCertificateRequested, ICoreWebView2ClientCertificateRequestedEventHandler,
                client_certificate_requested_);
  STANDIN_EVENT(BasicAuthenticationRequested, ICoreWebView2BasicAuthenticationRequestedEventHandler,
                basic_authentication_requested_);
}

// Returns before any handler has run: the event is raised from a posted task. The handlers' answer
// then picks one of three ends: cancelled, loaded by the frame, or passed on to
// launch_external_scheme.
void View::navigate_frame(const std::wstring& frame_origin, const std::wstring& uri,
                          bool user_initiated) {
  // The strings are captured by value and the view through a Ref, because the caller's references
  // may be gone by the time the message loop runs the task.
  post([view = Ref<View>(this), frame_origin, uri, user_initiated] {
    // Tested when the task runs rather than when it is posted, as the view may be closed in
    // between. A closed view raises nothing and leaves no journal line.
    if (view->closed_) {
      return;
    }
    auto args = Ref<NavigationStartingArgs>::adopt(new NavigationStartingArgs);
    args->uri = uri;
    args->user_initiated = user_initiated ? TRUE : FALSE;
    note(view->name() + ": FrameNavigationStarting " + utf8(uri));
    // The handlers run inside this call, so cancel already holds their answer on the next line.
    // This event sets up no deferrals.
    view->frame_navigation_starting_.raise(view->as_view(), args->com());
    if (args->cancel) {
      note(view->name() + ": frame cancelled " + utf8(uri));
    } else if (web_scheme(uri)) {
      note(view->name() + ": frame loads " + utf8(uri));
    } else {
      // Posts once more, so for "tel:123" the LaunchingExternalUriScheme event comes in a later
      // message than FrameNavigationStarting, and a view closed in between never raises it.
      view->launch_external_scheme(uri, frame_origin, user_initiated);
    }
  });
}

void View::launch_external_scheme(const std::wstring& uri, const std::wstring& initiating_origin,
                                  bool user_initiated) {
  post([view = Ref<View>(this), uri, initiating_origin, user_initiated] {
    if (view->closed_) {
      return;
    }
    auto args = Ref<LaunchingExternalUriSchemeArgs>::adopt(new LaunchingExternalUriSchemeArgs);
    args->uri = uri;
    args->initiating_origin = initiating_origin;
    args->user_initiated = user_initiated ? TRUE : FALSE;
    // Set before raise, since a handler may call GetDeferral at once. The callback reads cancel
    // when it runs, not when it is created, and it holds args and view so that both are still
    // there by then.
    args->deferrals = std::make_shared<Deferrals>([view, args, uri] {
      // Not cancelled, the runtime asks the user whether the application may open the address.
      note(view->name() +
           (args->cancel ? ": external scheme cancelled " : ": the runtime asks to open ") +
           utf8(uri));
    });
    view->launching_external_uri_scheme_.raise(
        view->as_view(),
        reinterpret_cast<ICoreWebView2LaunchingExternalUriSchemeEventArgs*>(args->com()));
    // Has to come after raise: by now each handler has returned, and a deferral taken inside one
    // has already been handed out.
    args->deferrals->handlers_returned();
  });
}

// Follows the same steps as launch_external_scheme, but the answer also lies in the response
// object that the handlers fill.
void View::ask_basic_authentication(const std::wstring& uri, const std::wstring& challenge) {
  post([view = Ref<View>(this), uri, challenge] {
    if (view->closed_) {
      return;
    }
    auto args = Ref<BasicAuthenticationRequestedArgs>::adopt(new BasicAuthenticationRequestedArgs);
    args->uri = uri;
    args->challenge = challenge;
    args->deferrals = std::make_shared<Deferrals>([view, args, uri] {
      // The password stays out of the journal: its length tells the test enough.
      const BasicAuthenticationResponse& response = *args->response.get();
      // The parentheses around the conditional are needed because + binds tighter than ?:. User
      // "ann" with password "secret" ends in " as ann with a password of 6 characters"; an
      // untouched response gives an empty name and 0. The size counts UTF-16 units, so a character
      // outside the basic plane counts as two.
      note(view->name() + ": basic authentication for " + utf8(uri) +
           (args->cancel ? std::string(" cancelled")
                         : " as " + utf8(response.user_name) + " with a password of " +
                               std::to_string(response.password.size()) + " characters"));
    });
    view->basic_authentication_requested_.raise(
        view->as_view(),
        reinterpret_cast<ICoreWebView2BasicAuthenticationRequestedEventArgs*>(args->com()));
    args->deferrals->handlers_returned();
  });
}

void View::ask_client_certificate(const std::wstring& host, int port,
                                  const std::vector<std::wstring>& trusted) {
  post([view = Ref<View>(this), host, port, trusted] {
    if (view->closed_) {
      return;
    }
    auto args = Ref<ClientCertificateRequestedArgs>::adopt(new ClientCertificateRequestedArgs);
    args->host = host;
    args->port = port;
    // Keeps the order of the names, so index 0 in the collection is the first name given. An empty
    // list leaves a collection whose count is 0.
    for (const std::wstring& name : trusted) {
      auto certificate = Ref<ClientCertificate>::adopt(new ClientCertificate);
      certificate->display_name = name;
      args->trusted->certificates.push_back(certificate);
    }
    const std::string asked = utf8(host) + ":" + std::to_string(port);
    args->deferrals = std::make_shared<Deferrals>([view, args, asked] {
      // Unhandled, the runtime shows its own choice; handled, it sends what was selected.
      std::string outcome = " cancelled";
      // The order of the tests sets the precedence: cancel beats everything, then a request not
      // marked handled goes to the runtime's dialog even if a certificate was selected. Only a
      // handled request looks at the selection.
      if (!args->cancel && !args->handled) {
        outcome = " left to the runtime's own dialog";
      } else if (!args->cancel && !args->selected) {
        outcome = " answered without a certificate";
      } else if (!args->cancel) {
        // The downcast holds only for objects of this class, which is what the trusted collection
        // hands out. A handler must therefore select one of those, not its own implementation of
        // the interface.
        outcome = " answered with " +
                  utf8(static_cast<ClientCertificate*>(args->selected.get())->display_name);
      }
      note(view->name() + ": client certificate for " + asked + outcome);
    });
    view->client_certificate_requested_.raise(view->as_view(), args->com());
    args->deferrals->handlers_returned();
  });
}

}  // namespace standin
