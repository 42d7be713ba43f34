// The environment, its controllers and the two functions of the loader that make them.
#include "scripted_actions.hpp"
#include "web_view.hpp"

namespace standin {
namespace {

// The schemes the shell registered in the environment's options.
std::vector<std::wstring> registered_schemes(ICoreWebView2EnvironmentOptions* options) {
  std::vector<std::wstring> schemes;
  if (options == nullptr) {
    return schemes;
  }
  ICoreWebView2EnvironmentOptions4* fourth = nullptr;
  if (FAILED(options->lpVtbl->QueryInterface(options, IID_ICoreWebView2EnvironmentOptions4,
                                             reinterpret_cast<void**>(&fourth)))) {
    return schemes;
  }
  UINT32 count = 0;
  ICoreWebView2CustomSchemeRegistration** registrations = nullptr;
  if (SUCCEEDED(fourth->lpVtbl->GetCustomSchemeRegistrations(fourth, &count, &registrations))) {
    for (UINT32 at = 0; at < count; ++at) {
      ICoreWebView2CustomSchemeRegistration* registration = registrations[at];
      LPWSTR name = nullptr;
      BOOL secure = FALSE;
      BOOL authority = FALSE;
      registration->lpVtbl->get_SchemeName(registration, &name);
      registration->lpVtbl->get_TreatAsSecure(registration, &secure);
      registration->lpVtbl->get_HasAuthorityComponent(registration, &authority);
      note("scheme " + utf8(name) + " secure " + std::to_string(secure) + " authority " +
           std::to_string(authority));
      if (name != nullptr) {
        schemes.emplace_back(name);
      }
      CoTaskMemFree(name);
      registration->lpVtbl->Release(registration);
    }
    CoTaskMemFree(registrations);
  }
  fourth->lpVtbl->Release(fourth);
  return schemes;
}

}  // namespace

void Controller::implement(ICoreWebView2ControllerVtbl& table) {
  using C = ICoreWebView2Controller;
  table.get_CoreWebView2 = [](C* object, ICoreWebView2** out) {
    return self(object)->view_.give(out);
  };
  table.get_Bounds = [](C* object, RECT* out) -> HRESULT {
    *out = self(object)->bounds_;
    return S_OK;
  };
  table.put_Bounds = [](C* object, RECT bounds) -> HRESULT {
    Controller& controller = *self(object);
    if (!EqualRect(&controller.bounds_, &bounds)) {
      note(view_name(controller.view_->id()) + ": Bounds " + std::to_string(bounds.left) + " " +
           std::to_string(bounds.top) + " " + std::to_string(bounds.right) + " " +
           std::to_string(bounds.bottom));
    }
    controller.bounds_ = bounds;
    return S_OK;
  };
  table.get_IsVisible = [](C* object, BOOL* out) -> HRESULT {
    *out = self(object)->visible_;
    return S_OK;
  };
  table.put_IsVisible = [](C* object, BOOL visible) -> HRESULT {
    self(object)->visible_ = visible;
    return S_OK;
  };
  table.get_ParentWindow = [](C* object, HWND* out) -> HRESULT {
    *out = self(object)->view_->parent();
    return S_OK;
  };
  table.MoveFocus = [](C* object, COREWEBVIEW2_MOVE_FOCUS_REASON reason) -> HRESULT {
    View* view = self(object)->view_.get();
    if (view->closed()) {
      return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }
    note(view_name(view->id()) + ": MoveFocus " + std::to_string(reason));
    return S_OK;
  };
  table.NotifyParentWindowPositionChanged = [](C* object) -> HRESULT {
    note(view_name(self(object)->view_->id()) + ": NotifyParentWindowPositionChanged");
    return S_OK;
  };
  table.Close = [](C* object) -> HRESULT {
    View* view = self(object)->view_.get();
    if (view->closed()) {
      note(view_name(view->id()) + ": Close again");
      return S_OK;
    }
    note(view_name(view->id()) + ": Close");
    view->close();
    return S_OK;
  };
  implement_daily(table);
}

void Environment::implement(ICoreWebView2EnvironmentVtbl& table) {
  using E = ICoreWebView2Environment;
  // The controller comes later, from the message loop; the window must still be there then.
  table.CreateCoreWebView2Controller =
      [](E* object, HWND parent,
         ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) -> HRESULT {
    if (handler == nullptr) {
      return E_POINTER;
    }
    if (!IsWindow(parent)) {
      return E_INVALIDARG;
    }
    note("controller asked for");
    auto complete = [environment = Ref<Environment>(self(object)), parent,
                     done =
                         Ref<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(handler)] {
      HRESULT fault = state().controller_fault;
      if (SUCCEEDED(fault) && !IsWindow(parent)) {
        fault = HRESULT_FROM_WIN32(ERROR_INVALID_WINDOW_HANDLE);
      }
      if (FAILED(fault)) {
        note("controller failed");
        done->lpVtbl->Invoke(done.get(), fault, nullptr);
        return;
      }
      auto view = Ref<View>::adopt(new View(environment.get(), parent));
      auto controller = Ref<Controller>::adopt(new Controller(view));
      note(view_name(view->id()) + ": controller made");
      done->lpVtbl->Invoke(done.get(), S_OK, controller->com());
    };
    if (state().hold_controllers) {
      state().held.emplace_back(std::move(complete));
    } else {
      post(std::move(complete));
    }
    return S_OK;
  };
  table.CreateWebResourceResponse = [](E*, IStream* content, int status, LPCWSTR reason,
                                       LPCWSTR headers,
                                       ICoreWebView2WebResourceResponse** out) -> HRESULT {
    if (out == nullptr) {
      return E_POINTER;
    }
    auto* response = new WebResourceResponse;
    response->content = Ref<IStream>(content);
    response->status = status;
    response->reason = reason == nullptr ? L"" : reason;
    response->headers = headers == nullptr ? L"" : headers;
    *out = response->com();
    return S_OK;
  };
  table.get_BrowserVersionString = [](E*, LPWSTR* out) {
    return give_string(state().runtime_version.value_or(L""), out);
  };
}

bool Environment::registered_scheme(const std::wstring& uri) const {
  const auto colon = uri.find(L':');
  if (colon == std::wstring::npos) {
    return false;
  }
  const std::wstring scheme = uri.substr(0, colon);
  for (const std::wstring& registered : schemes_) {
    if (registered == scheme) {
      return true;
    }
  }
  return false;
}

}  // namespace standin

// The loader's functions, as WebView2.h declares them; WebView2Loader.def exports them.

STDAPI GetAvailableCoreWebView2BrowserVersionString(PCWSTR, LPWSTR* version) {
  if (version == nullptr) {
    return E_POINTER;
  }
  *version = nullptr;
  if (!standin::state().runtime_version) {
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }
  return standin::give_string(*standin::state().runtime_version, version);
}

// The environment comes later, from the message loop of the calling thread.
STDAPI CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  using namespace standin;
  if (handler == nullptr) {
    return E_POINTER;
  }
  if (!state().runtime_version) {
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }
  follow_scripted_actions();
  const std::wstring folder = user_data_folder == nullptr ? L"" : user_data_folder;
  note("environment " + utf8(folder));
  std::vector<std::wstring> schemes = registered_schemes(options);
  post([folder, schemes = std::move(schemes),
        done = Ref<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(handler)] {
    if (FAILED(state().environment_fault)) {
      note("environment failed");
      done->lpVtbl->Invoke(done.get(), state().environment_fault, nullptr);
      return;
    }
    auto environment = Ref<Environment>::adopt(new Environment(folder, schemes));
    done->lpVtbl->Invoke(done.get(), S_OK, environment->com());
  });
  return S_OK;
}
