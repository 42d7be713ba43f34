/*
 * Builds the object that the WebView2 runtime queries for its settings while an environment is
 * created. ComObject supplies reference counting and QueryInterface and asks the derived class,
 * through find_interface, which pointer answers an interface id. Getters return constants through
 * hand_out, and setters answer E_NOTIMPL, so nothing in these objects changes after construction
 * but their reference counts. The options object holds one scheme registration for its whole life
 * and adds a reference each time it hands it out.
 */
#include "backends/win32/environment_options.hpp"

#include <atomic>
#include <cwchar>
#include <string>

#include "backends/win32/com_callback.hpp"
#include "base/asset_origin.hpp"

namespace verdanta::shell::win32 {
namespace {

// A string handed out through COM: the receiver frees it with CoTaskMemFree.
HRESULT hand_out(const std::wstring& text, LPWSTR* out) {
  if (out == nullptr) {
    return E_POINTER;
  }
  // Counts the terminating zero too: a text of 8 characters takes (8 + 1) * 2 = 18 bytes with the
  // two-byte wchar_t of Windows.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (*out == nullptr) {
    return E_OUTOFMEMORY;
  }
  std::wmemcpy(*out, text.c_str(), text.size() + 1);
  return S_OK;
}

HRESULT hand_out(BOOL value, BOOL* out) {
  if (out == nullptr) {
    return E_POINTER;
  }
  *out = value;
  return S_OK;
}

// Reference counting and QueryInterface for an object of one or more interfaces; one set of the
// three IUnknown functions serves them all.
template <class Object, class... Interfaces>
class ComObject : public Interfaces... {
 public:
  // The lookup is left to the derived class, which knows its own interfaces. An unknown id leaves
  // *out null, as COM callers expect of E_NOINTERFACE, and takes no reference.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) {
      return E_POINTER;
    }
    *out = static_cast<Object*>(this)->find_interface(iid);
    if (*out == nullptr) {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // Decides by the value this decrement returned: a second read of references_ could already
    // show another thread's change, and the object might be deleted twice or not at all.
    const ULONG left = --references_;
    if (left == 0) {
      delete static_cast<Object*>(this);
    }
    return left;
  }

 protected:
  virtual ~ComObject() = default;

 private:
  // Starts at one, the reference that belongs to whoever created the object, so no AddRef follows
  // a new.
  std::atomic<ULONG> references_ = 1;
};

class AssetScheme final : public ComObject<AssetScheme, ICoreWebView2CustomSchemeRegistration> {
 public:
  void* find_interface(REFIID iid) {
    if (IsEqualIID(iid, IID_IUnknown) ||
        IsEqualIID(iid, IID_ICoreWebView2CustomSchemeRegistration)) {
      return static_cast<ICoreWebView2CustomSchemeRegistration*>(this);
    }
    return nullptr;
  }

  HRESULT STDMETHODCALLTYPE get_SchemeName(LPWSTR* name) override {
    return hand_out(std::wstring(kAssetScheme.begin(), kAssetScheme.end()), name);
  }
  HRESULT STDMETHODCALLTYPE get_TreatAsSecure(BOOL* secure) override {
    return hand_out(TRUE, secure);
  }
  HRESULT STDMETHODCALLTYPE put_TreatAsSecure(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetAllowedOrigins(UINT32* count, LPWSTR** origins) override {
    if (count == nullptr || origins == nullptr) {
      return E_POINTER;
    }
    *count = 0;
    *origins = nullptr;
    // Zero with a null array is a complete answer: the receiver gets nothing to free.
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetAllowedOrigins(UINT32, LPCWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_HasAuthorityComponent(BOOL* has_authority) override {
    return hand_out(TRUE, has_authority);
  }
  HRESULT STDMETHODCALLTYPE put_HasAuthorityComponent(BOOL) override { return E_NOTIMPL; }
};

// Fixed options: the runtime asks for them while it starts, and nothing else may change them.
class EnvironmentOptions final
    : public ComObject<EnvironmentOptions, ICoreWebView2EnvironmentOptions,
                       ICoreWebView2EnvironmentOptions4> {
 public:
  // Each interface is a separate base with its own vtable, so the cast must come before the
  // pointer turns into void*. IUnknown resolves to the first base every time, because COM compares
  // IUnknown pointers to tell whether two interfaces belong to one object.
  void* find_interface(REFIID iid) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions)) {
      return static_cast<ICoreWebView2EnvironmentOptions*>(this);
    }
    if (IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions4)) {
      return static_cast<ICoreWebView2EnvironmentOptions4*>(this);
    }
    return nullptr;
  }

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* arguments) override {
    return hand_out(L"", arguments);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* language) override {
    return hand_out(L"", language);
  }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* version) override {
    return hand_out(VERDANTA_WEBVIEW2_TARGET_VERSION, version);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    return hand_out(FALSE, allow);
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override {
    return E_NOTIMPL;
  }

  // The receiver comes to own two things: the array, freed with CoTaskMemFree, and the reference
  // in its single slot.
  HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(
      UINT32* count, ICoreWebView2CustomSchemeRegistration*** registrations) override {
    if (count == nullptr || registrations == nullptr) {
      return E_POINTER;
    }
    *registrations = static_cast<ICoreWebView2CustomSchemeRegistration**>(
        CoTaskMemAlloc(sizeof(ICoreWebView2CustomSchemeRegistration*)));
    if (*registrations == nullptr) {
      return E_OUTOFMEMORY;
    }
    // This reference is for the array's slot. Without it the receiver's Release would use up the
    // one scheme_ holds and free the registration while this object still points at it.
    scheme_->AddRef();
    (*registrations)[0] = scheme_.get();
    *count = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  SetCustomSchemeRegistrations(UINT32, ICoreWebView2CustomSchemeRegistration**) override {
    return E_NOTIMPL;
  }

 private:
  ComReference<AssetScheme> scheme_{new AssetScheme};
};

}  // namespace

ICoreWebView2EnvironmentOptions* make_environment_options() {
  return new EnvironmentOptions;
}

}  // namespace verdanta::shell::win32
