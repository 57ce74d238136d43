#pragma once
// What command bodies reach besides their arguments: the two managed states
// and the desktop services, each behind an interface so tests hand in stand-ins.

namespace velmo::store {
class Store;
}
namespace velmo::ownlib {
class OwnLib;
}
namespace velmo::platform {
class EventSink;
class Opener;
class Dialogs;
}

namespace velmo::main {

struct AppServices {
  // Managed states; null until setup registers them.
  store::Store* store = nullptr;
  ownlib::OwnLib* own = nullptr;
  // Sends an event to every page.
  platform::EventSink* events = nullptr;
  // The desktop's opener for folders and https addresses.
  platform::Opener* opener = nullptr;
  // The native file and folder pickers.
  platform::Dialogs* dialogs = nullptr;
};

}  // namespace velmo::main
