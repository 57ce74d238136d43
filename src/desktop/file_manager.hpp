#pragma once
// The file manager's "show this item" request
// (org.freedesktop.FileManager1.ShowItems in the program).
#include <functional>
#include <string_view>

namespace velmo::desktop {

class FileManager {
 public:
  virtual ~FileManager() = default;
  // Hands the request for the item at `uri` (its file:// address) over and
  // returns at once: a file manager may take seconds to start, or never
  // answer. `if_unanswered` runs later, on the main loop, when no file
  // manager took the request.
  virtual void show_item(std::string_view uri, std::function<void()> if_unanswered) = 0;
};

}  // namespace velmo::desktop
