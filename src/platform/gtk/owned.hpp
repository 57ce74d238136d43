#pragma once
// Owners for the C handles of GLib, GTK and WebKit, and for C++ objects that
// travel through a `gpointer` to a callback: each is released exactly once,
// by whoever holds it last.
#include <glib-object.h>

#include <memory>
#include <utility>

namespace velmo::platform::gtk {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// A reference to a GObject (a view, a stream, a task, a JavaScript value).
template <class T>
using Owned = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference the caller already holds (a "new" or "ref" result).
template <class T>
Owned<T> adopt(T* object) {
  return Owned<T>(object);
}

struct GFreeDeleter {
  void operator()(gpointer memory) const { g_free(memory); }
};

// Memory from g_malloc (texts that GLib hands over).
using OwnedText = std::unique_ptr<char, GFreeDeleter>;

struct GErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};
using OwnedError = std::unique_ptr<GError, GErrorDeleter>;

// A C++ object handed to a C callback as its `gpointer`: `give_away` hands
// the pointer over, `take_back` owns it again inside the callback, and
// `destroy_given` is the matching GDestroyNotify.
template <class T>
gpointer give_away(std::unique_ptr<T> object) {
  return object.release();
}

template <class T>
std::unique_ptr<T> take_back(gpointer data) {
  return std::unique_ptr<T>(static_cast<T*>(data));
}

template <class T>
void destroy_given(gpointer data) {
  take_back<T>(data);
}

// The same for a signal handler's data, whose notify also gets the closure.
template <class T>
void destroy_given_with_closure(gpointer data, GClosure*) {
  take_back<T>(data);
}

}  // namespace velmo::platform::gtk
