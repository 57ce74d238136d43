#pragma once
// Elapsed wall-clock time for the benchmarks' reports.
#include <chrono>

namespace velmo::bench {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace velmo::bench
