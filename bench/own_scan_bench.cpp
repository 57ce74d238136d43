// How fast the own-library scan is on a large library: makes N small tagged
// audio files (mp3, flac, ogg and m4a, 100 to a folder) in a temporary folder,
// then reports the first scan and a rescan with nothing changed in files per
// second, the longest wait of a root write made during the first scan, and
// the peak memory of the process.
//
//   bench_own_scan [N]      (N defaults to 10000)
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "elapsed.hpp"
#include "ownlib/library_db.hpp"
#include "ownlib/commands.hpp"
#include "ownlib/own_lib.hpp"
#include "ownlib/scan.hpp"
#include "support/make_audio.hpp"
#include "support/temp_folder.hpp"

namespace fs = std::filesystem;
using namespace velmo::bench;
using namespace velmo::ownlib;
using velmo::test_support::make_audio;

namespace {

long peak_memory_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Writes a root row and removes it again, over and over, while the scan runs;
// answers the longest time one such write took.
double longest_root_write(const OwnLib& own, const std::atomic<bool>& stop, int& failures) {
  double longest = 0;
  while (!stop) {
    const auto start = Clock::now();
    auto db = open_library_db(own.db());
    const bool ok = db && db->prepare("INSERT OR IGNORE INTO roots (path) VALUES (?1)")->bind(1, "/bench").run() &&
                    own_remove_root(own, "/bench");
    if (!ok) ++failures;
    longest = std::max(longest, seconds_since(start));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return longest;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::stoi(argv[1]) : 10000;
  const velmo::test_support::TempFolder temp;
  const fs::path& base = temp.path();
  const fs::path music = base / "music";
  fs::create_directories(music);

  const std::vector<std::string> types = {"mp3", "flac", "ogg", "m4a"};
  for (const auto& type : types) {
    if (!make_audio(base / ("template." + type), 3,
                    {"title=Song", "artist=Band", "album=Record", "genre=Rock", "date=2004", "BPM=128.5", "TKEY=8A",
                     "INITIALKEY=8A"})) {
      std::fprintf(stderr, "could not make the %s template (is ffmpeg installed?)\n", type.c_str());
      return 1;
    }
  }
  const auto generating = Clock::now();
  for (int i = 0; i < count; ++i) {
    const auto& type = types[i % types.size()];
    const fs::path folder = music / ("Artist " + std::to_string(i / 1000)) / ("Album " + std::to_string(i / 100));
    if (i % 100 == 0) fs::create_directories(folder);
    fs::copy_file(base / ("template." + type), folder / (std::to_string(i) + " - Song." + type));
  }
  std::printf("generated %d files in %.1f s\n", count, seconds_since(generating));

  auto own = new_own_lib(base);
  {
    auto db = open_library_db(own->db());
    if (!db || !db->prepare("INSERT INTO roots (path) VALUES (?1)")->bind(1, music.string()).run()) {
      std::fprintf(stderr, "could not store the root\n");
      return 1;
    }
  }
  const std::vector<std::string> roots = {music.string()};

  std::atomic<bool> stop{false};
  int write_failures = 0;
  double longest_write = 0;
  std::thread writer([&] { longest_write = longest_root_write(*own, stop, write_failures); });
  auto start = Clock::now();
  const auto first = scan_own_library(own->db(), roots, own->progress());
  const double first_seconds = seconds_since(start);
  stop = true;
  writer.join();

  start = Clock::now();
  const auto again = scan_own_library(own->db(), roots, own->progress());
  const double again_seconds = seconds_since(start);

  std::printf("first scan:   %s in %.2f s, %.0f files/s\n", first ? first->c_str() : first.error().c_str(),
              first_seconds, count / first_seconds);
  std::printf("rescan:       %s in %.2f s, %.0f files/s\n", again ? again->c_str() : again.error().c_str(),
              again_seconds, count / again_seconds);
  std::printf("root writes during the first scan: longest %.1f ms, %d failed\n", longest_write * 1000,
              write_failures);
  std::printf("peak memory:  %.1f MiB\n", peak_memory_kib() / 1024.0);
  std::printf("reader threads: %u cores seen\n", std::thread::hardware_concurrency());
  return first && again ? 0 : 1;
}
