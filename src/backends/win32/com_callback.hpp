#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/result.hpp"
#include "platform/os_error_text.hpp"
#include "platform/windows/wide_text.hpp"

namespace verdanta::shell::win32 {

// A WebView2 completion or event handler made from a function: `Interface` is the handler
// interface, `kIid` its id, and `Invoke` takes the two arguments that every such handler gets.
template <class Interface, const IID& kIid, class First, class Second>
class ComCallback final : public Interface {
 public:
  // The caller owns the one reference it starts with.
  static ComCallback* make(std::function<HRESULT(First, Second)> function) {
    return new ComCallback(std::move(function));
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) {
      return E_POINTER;
    }
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kIid)) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      delete this;
    }
    return left;
  }
  HRESULT STDMETHODCALLTYPE Invoke(First first, Second second) override {
    return function_(first, second);
  }

 private:
  explicit ComCallback(std::function<HRESULT(First, Second)> function)
      : function_(std::move(function)) {}

  std::function<HRESULT(First, Second)> function_;
  std::atomic<ULONG> references_ = 1;
};

// Releases a COM object at the end of a scope.
template <class Interface>
class ComReference {
 public:
  ComReference() = default;
  explicit ComReference(Interface* object) : object_(object) {}
  ~ComReference() { reset(); }
  ComReference(const ComReference&) = delete;
  ComReference& operator=(const ComReference&) = delete;

  Interface* get() const { return object_; }
  Interface* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  Interface** put() {
    reset();
    return &object_;
  }
  void reset() {
    if (object_ != nullptr) {
      object_->Release();
      object_ = nullptr;
    }
  }

 private:
  Interface* object_ = nullptr;
};

// A COM call's result as a value: failures carry the system's text.
inline Result<void> checked(HRESULT result) {
  if (FAILED(result)) {
    return fail(platform::os_error_text(static_cast<int>(result)));
  }
  return {};
}

// A COM object kept alive beyond the call that handed it over, e.g. across a posted task; taken
// and let go on the UI thread.
template <class Interface>
std::shared_ptr<Interface> keep(Interface* object) {
  object->AddRef();
  return std::shared_ptr<Interface>(object, [](Interface* kept) { kept->Release(); });
}

// A string that WebView2 hands out, in UTF-8; the receiver frees it, which this does. Nothing
// when the call failed or gave no string. `text` is taken by reference: in
// `take_string(args->get_Uri(&uri), uri)` the arguments are evaluated in no fixed order, and a
// copy of `uri` may be made before the call has set it.
inline std::optional<std::string> take_string(HRESULT result, wchar_t* const& text) {
  std::optional<std::string> out;
  if (SUCCEEDED(result) && text != nullptr) {
    out = platform::utf8_from_wide(text);
  }
  CoTaskMemFree(text);
  return out;
}

}  // namespace verdanta::shell::win32
