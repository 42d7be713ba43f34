#include "event_args.hpp"

#include "runtime_state.hpp"
#include "web_view.hpp"

namespace standin {

// The methods below are lambdas without captures: on x64 a function's calling convention is
// the same whether or not it is spelled STDMETHODCALLTYPE.

HRESULT Deferrals::hand_out(ICoreWebView2Deferral** out) {
  if (out == nullptr) {
    return E_POINTER;
  }
  ++open_;
  *out = (new Deferral(shared_from_this()))->com();
  return S_OK;
}

void Deferrals::handlers_returned() {
  returned_ = true;
  if (open_ == 0) {
    post(std::move(then_));
  }
}

void Deferrals::completed() {
  if (--open_ == 0 && returned_) {
    post(std::move(then_));
  }
}

void Deferral::implement(ICoreWebView2DeferralVtbl& table) {
  table.Complete = [](ICoreWebView2Deferral* object) -> HRESULT {
    Deferral* deferral = self(object);
    if (deferral->completed_) {
      note("a deferral was completed twice");
      return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }
    deferral->completed_ = true;
    deferral->owner_->completed();
    return S_OK;
  };
}

void NavigationStartingArgs::implement(ICoreWebView2NavigationStartingEventArgsVtbl& table) {
  using Args = ICoreWebView2NavigationStartingEventArgs;
  table.get_Uri = [](Args* object, LPWSTR* out) { return give_string(self(object)->uri, out); };
  table.get_IsUserInitiated = [](Args* object, BOOL* out) -> HRESULT {
    *out = self(object)->user_initiated;
    return S_OK;
  };
  table.get_IsRedirected = [](Args* object, BOOL* out) -> HRESULT {
    *out = self(object)->redirected;
    return S_OK;
  };
  table.get_Cancel = [](Args* object, BOOL* out) -> HRESULT {
    *out = self(object)->cancel;
    return S_OK;
  };
  table.put_Cancel = [](Args* object, BOOL cancel) -> HRESULT {
    self(object)->cancel = cancel;
    return S_OK;
  };
  table.get_NavigationId = [](Args* object, UINT64* out) -> HRESULT {
    *out = self(object)->navigation_id;
    return S_OK;
  };
}

void ContentLoadingArgs::implement(ICoreWebView2ContentLoadingEventArgsVtbl& table) {
  using Args = ICoreWebView2ContentLoadingEventArgs;
  table.get_IsErrorPage = [](Args* object, BOOL* out) -> HRESULT {
    *out = self(object)->error_page;
    return S_OK;
  };
  table.get_NavigationId = [](Args* object, UINT64* out) -> HRESULT {
    *out = self(object)->navigation_id;
    return S_OK;
  };
}

void NavigationCompletedArgs::implement(ICoreWebView2NavigationCompletedEventArgs2Vtbl& table) {
  using Args = ICoreWebView2NavigationCompletedEventArgs2;
  table.get_IsSuccess = [](Args* object, BOOL* out) -> HRESULT {
    *out = self(object)->success;
    return S_OK;
  };
  table.get_WebErrorStatus = [](Args* object, COREWEBVIEW2_WEB_ERROR_STATUS* out) -> HRESULT {
    *out = self(object)->web_error_status;
    return S_OK;
  };
  table.get_NavigationId = [](Args* object, UINT64* out) -> HRESULT {
    *out = self(object)->navigation_id;
    return S_OK;
  };
  table.get_HttpStatusCode = [](Args* object, int* out) -> HRESULT {
    *out = self(object)->http_status;
    return S_OK;
  };
}

void NewWindowRequestedArgs::implement(ICoreWebView2NewWindowRequestedEventArgsVtbl& table) {
  using Args = ICoreWebView2NewWindowRequestedEventArgs;
  table.get_Uri = [](Args* object, LPWSTR* out) { return give_string(self(object)->uri, out); };
  table.put_NewWindow = [](Args* object, ICoreWebView2* view) -> HRESULT {
    if (view == nullptr) {
      return E_INVALIDARG;
    }
    // As documented: the view must not have navigated, and filters for WebResourceRequested
    // hold only when added after this call.
    View* taken = static_cast<View*>(reinterpret_cast<ViewInterface*>(view));
    if (!taken->take_as_new_window()) {
      return E_INVALIDARG;
    }
    self(object)->new_window = Ref<ICoreWebView2>(view);
    return S_OK;
  };
  table.get_NewWindow = [](Args* object, ICoreWebView2** out) {
    return self(object)->new_window.give(out);
  };
  table.put_Handled = [](Args* object, BOOL handled) -> HRESULT {
    self(object)->handled = handled;
    return S_OK;
  };
  table.get_Handled = [](Args* object, BOOL* out) -> HRESULT {
    *out = self(object)->handled;
    return S_OK;
  };
  table.get_IsUserInitiated = [](Args* object, BOOL* out) -> HRESULT {
    *out = self(object)->user_initiated;
    return S_OK;
  };
  table.GetDeferral = [](Args* object, ICoreWebView2Deferral** out) {
    return self(object)->deferrals->hand_out(out);
  };
}

void WebResourceRequest::implement(ICoreWebView2WebResourceRequestVtbl& table) {
  using Request = ICoreWebView2WebResourceRequest;
  table.get_Uri = [](Request* object, LPWSTR* out) { return give_string(self(object)->uri, out); };
  table.get_Method = [](Request*, LPWSTR* out) { return give_string(L"GET", out); };
}

void WebResourceResponse::implement(ICoreWebView2WebResourceResponseVtbl& table) {
  using Response = ICoreWebView2WebResourceResponse;
  table.get_Content = [](Response* object, IStream** out) {
    return self(object)->content.give(out);
  };
  table.put_Content = [](Response* object, IStream* content) -> HRESULT {
    self(object)->content = Ref<IStream>(content);
    return S_OK;
  };
  table.get_StatusCode = [](Response* object, int* out) -> HRESULT {
    *out = self(object)->status;
    return S_OK;
  };
  table.put_StatusCode = [](Response* object, int status) -> HRESULT {
    self(object)->status = status;
    return S_OK;
  };
  table.get_ReasonPhrase = [](Response* object, LPWSTR* out) {
    return give_string(self(object)->reason, out);
  };
  table.put_ReasonPhrase = [](Response* object, LPCWSTR reason) -> HRESULT {
    self(object)->reason = reason == nullptr ? L"" : reason;
    return S_OK;
  };
}

std::string WebResourceResponse::body() const {
  std::string bytes;
  if (!content) {
    return bytes;
  }
  const LARGE_INTEGER start{};
  content->lpVtbl->Seek(content.get(), start, STREAM_SEEK_SET, nullptr);
  char chunk[4096];
  ULONG read = 0;
  while (SUCCEEDED(content->lpVtbl->Read(content.get(), chunk, sizeof chunk, &read)) && read > 0) {
    bytes.append(chunk, read);
  }
  return bytes;
}

void WebResourceRequestedArgs::implement(ICoreWebView2WebResourceRequestedEventArgsVtbl& table) {
  using Args = ICoreWebView2WebResourceRequestedEventArgs;
  table.get_Request = [](Args* object, ICoreWebView2WebResourceRequest** out) {
    return self(object)->request.give(out);
  };
  table.get_Response = [](Args* object, ICoreWebView2WebResourceResponse** out) {
    return self(object)->response.give(out);
  };
  table.put_Response = [](Args* object, ICoreWebView2WebResourceResponse* response) -> HRESULT {
    self(object)->response = Ref<ICoreWebView2WebResourceResponse>(response);
    return S_OK;
  };
  table.GetDeferral = [](Args* object, ICoreWebView2Deferral** out) {
    return self(object)->deferrals->hand_out(out);
  };
  table.get_ResourceContext = [](Args* object, COREWEBVIEW2_WEB_RESOURCE_CONTEXT* out) -> HRESULT {
    *out = self(object)->context;
    return S_OK;
  };
}

void WebMessageReceivedArgs::implement(ICoreWebView2WebMessageReceivedEventArgsVtbl& table) {
  using Args = ICoreWebView2WebMessageReceivedEventArgs;
  table.get_Source = [](Args* object, LPWSTR* out) {
    return give_string(self(object)->source, out);
  };
  table.get_WebMessageAsJson = [](Args* object, LPWSTR* out) -> HRESULT {
    const WebMessageReceivedArgs* args = self(object);
    if (!args->as_string) {
      return give_string(args->message, out);
    }
    std::wstring quoted = L"\"";
    for (const wchar_t character : args->message) {
      if (character == L'"' || character == L'\\') {
        quoted += L'\\';
      }
      quoted += character;
    }
    return give_string(quoted + L"\"", out);
  };
  // As documented: a message that is not a string fails with E_INVALIDARG.
  table.TryGetWebMessageAsString = [](Args* object, LPWSTR* out) -> HRESULT {
    const WebMessageReceivedArgs* args = self(object);
    if (!args->as_string) {
      *out = nullptr;
      return E_INVALIDARG;
    }
    return give_string(args->message, out);
  };
}

void PermissionRequestedArgs::implement(ICoreWebView2PermissionRequestedEventArgs3Vtbl& table) {
  using Args = ICoreWebView2PermissionRequestedEventArgs3;
  table.get_Uri = [](Args* object, LPWSTR* out) { return give_string(self(object)->uri, out); };
  table.get_PermissionKind = [](Args* object, COREWEBVIEW2_PERMISSION_KIND* out) -> HRESULT {
    *out = self(object)->kind;
    return S_OK;
  };
  table.get_IsUserInitiated = [](Args* object, BOOL* out) -> HRESULT {
    *out = self(object)->user_initiated;
    return S_OK;
  };
  table.get_State = [](Args* object, COREWEBVIEW2_PERMISSION_STATE* out) -> HRESULT {
    *out = self(object)->permission_state;
    return S_OK;
  };
  table.put_State = [](Args* object, COREWEBVIEW2_PERMISSION_STATE value) -> HRESULT {
    self(object)->permission_state = value;
    return S_OK;
  };
  table.GetDeferral = [](Args* object, ICoreWebView2Deferral** out) {
    return self(object)->deferrals->hand_out(out);
  };
  table.get_Handled = [](Args* object, BOOL* out) -> HRESULT {
    *out = self(object)->handled;
    return S_OK;
  };
  table.put_Handled = [](Args* object, BOOL value) -> HRESULT {
    self(object)->handled = value;
    return S_OK;
  };
  table.get_SavesInProfile = [](Args* object, BOOL* out) -> HRESULT {
    *out = self(object)->saves_in_profile;
    return S_OK;
  };
  table.put_SavesInProfile = [](Args* object, BOOL value) -> HRESULT {
    self(object)->saves_in_profile = value;
    return S_OK;
  };
}

void DownloadOperation::implement(ICoreWebView2DownloadOperationVtbl& table) {
  table.get_Uri = [](ICoreWebView2DownloadOperation* object, LPWSTR* out) {
    return give_string(self(object)->uri_, out);
  };
}

void DownloadStartingArgs::implement(ICoreWebView2DownloadStartingEventArgsVtbl& table) {
  using Args = ICoreWebView2DownloadStartingEventArgs;
  table.get_DownloadOperation = [](Args* object, ICoreWebView2DownloadOperation** out) {
    if (out == nullptr) {
      return E_POINTER;
    }
    ICoreWebView2DownloadOperation* operation = self(object)->operation->com();
    operation->lpVtbl->AddRef(operation);
    *out = operation;
    return S_OK;
  };
  table.get_Cancel = [](Args* object, BOOL* out) -> HRESULT {
    *out = self(object)->cancel;
    return S_OK;
  };
  table.put_Cancel = [](Args* object, BOOL value) -> HRESULT {
    self(object)->cancel = value;
    return S_OK;
  };
  table.get_ResultFilePath = [](Args* object, LPWSTR* out) {
    return give_string(self(object)->result_path, out);
  };
  table.put_ResultFilePath = [](Args* object, LPCWSTR path) -> HRESULT {
    self(object)->result_path = path == nullptr ? L"" : path;
    return S_OK;
  };
  table.get_Handled = [](Args* object, BOOL* out) -> HRESULT {
    *out = self(object)->handled;
    return S_OK;
  };
  table.put_Handled = [](Args* object, BOOL value) -> HRESULT {
    self(object)->handled = value;
    return S_OK;
  };
  table.GetDeferral = [](Args* object, ICoreWebView2Deferral** out) {
    return self(object)->deferrals->hand_out(out);
  };
}

}  // namespace standin
