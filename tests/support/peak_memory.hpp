#pragma once
// The test process's own peak resident memory, read from /proc: a bound on
// what a reader allocated, measured without any timing.
#include <fstream>
#include <string>

namespace velmo::test_support {

// VmHWM in KiB; 0 when the system does not tell.
inline long peak_resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  return 0;
}

// Starts the peak afresh from the present resident size, so that what an
// earlier test allocated does not hide what the next step allocates.
inline void reset_peak_resident() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace velmo::test_support
