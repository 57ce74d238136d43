/*
 * Joins the system's message and the error number into one text.
 */
#include "util/os_error.hpp"

#include <cstring>

namespace velmo {

std::string os_error_text(int err) {
  return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

std::string os_error_text(const std::error_code& ec) {
  // Codes of other categories keep their own message, without a number.
  if (ec.category() == std::generic_category() || ec.category() == std::system_category())
    return os_error_text(ec.value());
  return ec.message();
}

}  // namespace velmo
