#pragma once
// Opens a folder in the file manager or an address in the browser through the
// desktop's default handler; never through a shell.
#include <string_view>

#include "util/result.hpp"

namespace velmo::desktop {

class Opener {
 public:
  virtual ~Opener() = default;
  // `uri` is a file:// address of a folder or an https:// address.
  virtual Status open_uri(std::string_view uri) = 0;
};

}  // namespace velmo::desktop
