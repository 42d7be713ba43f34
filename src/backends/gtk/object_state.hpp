#pragma once

#include <glib-object.h>

#include <array>
#include <cstdio>
#include <memory>
#include <utility>

namespace verdanta::shell::gtk {

// State of type `T` that belongs to one GObject, found by a key of its own type.
//
// Lifetime rule: the state lives exactly as long as the object that carries it. It is freed when
// the object is finalized, or when it is replaced or dropped. An object's own signal handlers go
// at its dispose, before that, so a handler connected on the carrier with the state as its data
// cannot outlive the state. A handler on another object that serves the state is connected with
// g_signal_connect_object with the carrier as its object (it goes when the carrier is disposed),
// and an object that only watches another holds a weak pointer to it.
template <typename T>
class ObjectState {
 public:
  // The state that `object` carries; nullptr for none (and for no object).
  static T* of(gpointer object) {
    return object != nullptr ? static_cast<T*>(g_object_get_qdata(G_OBJECT(object), key()))
                             : nullptr;
  }

  // Gives `object` a new state built from `args`, freeing the one it had.
  template <typename... Args>
  static T& attach(gpointer object, Args&&... args) {
    auto* state = new T(std::forward<Args>(args)...);
    g_object_set_qdata_full(G_OBJECT(object), key(), state,
                            [](gpointer data) { delete static_cast<T*>(data); });
    return *state;
  }

  // Takes the state away from `object`; nothing if it had none.
  static std::unique_ptr<T> take(gpointer object) {
    return std::unique_ptr<T>(static_cast<T*>(g_object_steal_qdata(G_OBJECT(object), key())));
  }

  // Frees the state of `object` now.
  static void drop(gpointer object) { g_object_set_qdata(G_OBJECT(object), key(), nullptr); }

 private:
  // Named after the address of a variable of this instantiation: two states of the same name in
  // different files (types in unnamed namespaces) still get keys of their own.
  static GQuark key() {
    static const GQuark quark = [] {
      static const char tag = 0;
      std::array<char, 48> name{};
      std::snprintf(name.data(), name.size(), "verdanta-state-%p", static_cast<const void*>(&tag));
      return g_quark_from_string(name.data());
    }();
    return quark;
  }
};

}  // namespace verdanta::shell::gtk
