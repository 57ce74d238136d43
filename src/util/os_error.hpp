#pragma once
#include <string>
#include <system_error>

namespace velmo {

// "No such file or directory (os error 2)": the form every OS error takes.
std::string os_error_text(int err);
std::string os_error_text(const std::error_code& ec);

}  // namespace velmo
