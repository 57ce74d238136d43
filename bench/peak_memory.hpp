#pragma once
// The process's resident memory and its high-water mark, from /proc.
#include <fstream>
#include <string>
#include <string_view>

namespace velmo::bench {

inline double status_mib(std::string_view field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(field)) return std::stod(line.substr(field.size())) / 1024.0;
  return 0;
}

// Starts a new peak: the kernel resets the high-water mark on "5".
inline void reset_peak_memory() { std::ofstream("/proc/self/clear_refs") << "5"; }
inline double peak_memory_mib() { return status_mib("VmHWM:"); }
inline double memory_mib() { return status_mib("VmRSS:"); }

}  // namespace velmo::bench
