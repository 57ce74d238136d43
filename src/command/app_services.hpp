#pragma once
// What command bodies reach besides their arguments: the two managed states
// and the desktop services, each behind an interface so tests hand in stand-ins.

namespace velmo::store {
class Store;
}
namespace velmo::ownlib {
class OwnLib;
}
namespace velmo::netlib {
class ServerClient;
}
namespace velmo::lyrics {
struct LyricsService;
}
namespace velmo::desktop {
class EventSink;
class Opener;
class Dialogs;
class KeepAwake;
class Trash;
class FileManager;
class IdleTime;
class ChildProcesses;
class DesktopEntries;
}

namespace velmo::main {
class WindowCommands;
}
namespace velmo::update {
struct UpdateSource;
class SelfInstall;
}

namespace velmo::command {

struct AppServices {
  // Managed states; null until setup registers them.
  store::Store* store = nullptr;
  ownlib::OwnLib* own = nullptr;
  // The music-server client; null means never joined.
  netlib::ServerClient* server = nullptr;
  // Sends an event to every page.
  desktop::EventSink* events = nullptr;
  // The desktop's opener for folders and https addresses.
  desktop::Opener* opener = nullptr;
  // The native file and folder pickers.
  desktop::Dialogs* dialogs = nullptr;
  // The program's windows as the window commands see them.
  main::WindowCommands* windows = nullptr;
  // The request that the system stays awake.
  desktop::KeepAwake* keep_awake = nullptr;
  // The desktop's Trash, its file manager and its idle clock; each may be
  // null, which the commands take as "not offered by this desktop".
  desktop::Trash* trash = nullptr;
  desktop::FileManager* file_manager = nullptr;
  desktop::IdleTime* idle = nullptr;
  // Starts other programs (MusicBrainz Picard); null starts nothing.
  desktop::ChildProcesses* children = nullptr;
  // Reads the desktop's application entries (where Picard may be listed);
  // null looks for Picard only in its fixed places.
  desktop::DesktopEntries* desktop_entries = nullptr;
  // Where lyrics are looked up; null sends nowhere (every lookup then finds
  // no connection).
  const lyrics::LyricsService* lyrics = nullptr;
  // Where updates come from (null: this build does not update itself) and
  // the running program that an update replaces (null: not found).
  const update::UpdateSource* update_source = nullptr;
  update::SelfInstall* self_install = nullptr;
};

}  // namespace velmo::command
