#pragma once

// Built with CINTERFACE: the SDK's interfaces are C structs whose first member points at a table
// of functions, which lets every object fill the methods it never needs with one function.
#include <windows.h>
// After windows.h, which it needs.
#include <WebView2.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <utility>

namespace standin {

// What every method that the backend never calls answers. On x64 the caller removes its own
// arguments, so one function without parameters can fill any slot of a table.
HRESULT STDMETHODCALLTYPE not_implemented();

// A COM object behind the C interface `Interface` (with the table `Vtbl`), and behind every
// interface whose table starts like it (`Self::kInterfaces`, the ids it answers besides
// IUnknown). `Self` derives from it and sets the methods it implements in
// `static void implement(Vtbl&)`.
template <class Self, class Interface, class Vtbl>
class ComObject : public Interface {
 public:
  ComObject() { this->lpVtbl = &table(); }
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  Interface* com() { return this; }
  void add_ref() { ++references_; }
  void release() {
    if (--references_ == 0) {
      delete static_cast<Self*>(this);
    }
  }
  static Self* self(Interface* object) { return static_cast<Self*>(object); }

 private:
  static HRESULT STDMETHODCALLTYPE query(Interface* object, REFIID iid, void** out) {
    if (out == nullptr) {
      return E_POINTER;
    }
    bool known = IsEqualIID(iid, IID_IUnknown);
    for (const IID* also : Self::kInterfaces) {
      known = known || IsEqualIID(iid, *also);
    }
    if (!known) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    self(object)->add_ref();
    *out = object;
    return S_OK;
  }
  static ULONG STDMETHODCALLTYPE add_ref(Interface* object) { return ++self(object)->references_; }
  static ULONG STDMETHODCALLTYPE release(Interface* object) {
    const ULONG left = --self(object)->references_;
    if (left == 0) {
      delete self(object);
    }
    return left;
  }
  // One table per class, never written after it is made.
  static Vtbl& table() {
    static Vtbl made = [] {
      Vtbl methods;
      auto* stub = &not_implemented;
      auto* bytes = reinterpret_cast<unsigned char*>(&methods);
      for (std::size_t at = 0; at + sizeof stub <= sizeof methods; at += sizeof stub) {
        std::memcpy(bytes + at, &stub, sizeof stub);
      }
      methods.QueryInterface = &query;
      methods.AddRef = &add_ref;
      methods.Release = &release;
      Self::implement(methods);
      return methods;
    }();
    return made;
  }

  std::atomic<ULONG> references_ = 1;
};

// An owned reference to any COM object of the SDK's C interfaces (or of ours).
template <class Interface>
class Ref {
 public:
  Ref() = default;
  // Takes a reference of its own.
  explicit Ref(Interface* object) : object_(object) {
    if (object_ != nullptr) {
      object_->lpVtbl->AddRef(object_);
    }
  }
  Ref(const Ref& other) : Ref(other.object_) {}
  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Ref& operator=(Ref other) {
    std::swap(object_, other.object_);
    return *this;
  }
  ~Ref() {
    if (object_ != nullptr) {
      object_->lpVtbl->Release(object_);
    }
  }
  // Takes over the one reference a new object starts with.
  static Ref adopt(Interface* object) {
    Ref made;
    made.object_ = object;
    return made;
  }

  Interface* get() const { return object_; }
  Interface* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // Hands a new reference to a caller's out parameter.
  template <class Out>
  HRESULT give(Out** out) const {
    if (out == nullptr) {
      return E_POINTER;
    }
    if (object_ != nullptr) {
      object_->lpVtbl->AddRef(object_);
    }
    *out = reinterpret_cast<Out*>(object_);
    return S_OK;
  }

 private:
  Interface* object_ = nullptr;
};

}  // namespace standin
