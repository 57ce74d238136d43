#pragma once
// The desktop's Trash (freedesktop Trash, through GIO in the program).
#include <filesystem>

#include "util/result.hpp"

namespace velmo::desktop {

class Trash {
 public:
  virtual ~Trash() = default;
  // Moves one file to the Trash; the failure is the desktop's sentence.
  virtual Status trash(const std::filesystem::path& file) = 0;
};

}  // namespace velmo::desktop
