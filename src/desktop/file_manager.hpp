#pragma once
// The file manager's "show this item" request
// (org.freedesktop.FileManager1.ShowItems in the program).
#include <string_view>

#include "util/result.hpp"

namespace velmo::desktop {

class FileManager {
 public:
  virtual ~FileManager() = default;
  // `uri` is the file:// address of the item to select; fails when no file
  // manager answers the request.
  virtual Status show_item(std::string_view uri) = 0;
};

}  // namespace velmo::desktop
