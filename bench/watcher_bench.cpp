// How the library watcher copes with a large music tree: makes a tree of N
// folders (ten subfolders per folder) in a temporary folder, then reports
// the first cycle (the walk and its compare), a quick cycle with nothing
// changed and a cycle after one new folder: time, folders recorded and the
// peak memory of each. Then the same with a tree above the 200,001-folder
// cap, to show that the cap bounds both.
//
//   bench_watcher [N] [N above the cap]      (defaults 10000 and 210000)
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "elapsed.hpp"
#include "ownlib/watcher.hpp"
#include "peak_memory.hpp"
#include "support/temp_folder.hpp"

namespace fs = std::filesystem;
using namespace velmo::bench;

namespace {

// Folder i > 0 lies in folder (i - 1) / 10, so the tree is wide and shallow
// like a music collection's artist and album folders.
bool make_tree(const fs::path& root, int count) {
  std::vector<std::string> paths;
  paths.reserve(count);
  paths.push_back(root.string());
  if (::mkdir(root.c_str(), 0755) != 0) return false;
  for (int i = 1; i < count; ++i) {
    paths.push_back(paths[(i - 1) / 10] + "/folder " + std::to_string(i));
    if (::mkdir(paths.back().c_str(), 0755) != 0) return false;
  }
  return true;
}

template <typename Body>
void report(const char* what, const velmo::ownlib::LibWatcher& watcher, Body body) {
  reset_peak_memory();
  const auto start = Clock::now();
  body();
  const double seconds = seconds_since(start);
  std::printf("  %-24s %8.3f s  %7zu folders  peak %.1f MiB\n", what, seconds, watcher.snapshot()->folders.size(),
              peak_memory_mib());
}

bool run(int count) {
  const velmo::test_support::TempFolder temp;
  const fs::path root = temp.path() / "music";
  const auto generating = Clock::now();
  if (!make_tree(root, count)) {
    std::fprintf(stderr, "could not make the tree\n");
    return false;
  }
  std::printf("tree of %d folders made in %.1f s\n", count, seconds_since(generating));

  std::atomic<uint64_t> changes{0};
  std::atomic<bool> dirty{false};
  velmo::ownlib::LibWatcher watcher({.dj_folders = {}, .own_roots = [&] { return std::vector{root.string()}; }},
                                    changes, dirty);
  report("first cycle (walk)", watcher, [&] { watcher.watch_cycle(); });
  report("quick cycle, no change", watcher, [&] { watcher.watch_cycle(); });
  ::mkdir((root / "folder 1" / "new folder").c_str(), 0755);
  report("cycle after a new folder", watcher, [&] { watcher.watch_cycle(); });
  std::printf("  changes counted: %llu\n", static_cast<unsigned long long>(changes.load()));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::stoi(argv[1]) : 10000;
  const int above_cap = argc > 2 ? std::stoi(argv[2]) : 210000;
  return run(count) && run(above_cap) ? 0 : 1;
}
