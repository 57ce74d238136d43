#pragma once
// What the benchmarks measure with: elapsed seconds and the process's peak
// resident memory, whose high-water mark can be started afresh per phase.
#include <chrono>
#include <fstream>
#include <string>

namespace velmo::bench {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Starts a new peak: the kernel resets the high-water mark on "5".
inline void reset_peak_memory() { std::ofstream("/proc/self/clear_refs") << "5"; }

inline double peak_memory_mib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

}  // namespace velmo::bench
