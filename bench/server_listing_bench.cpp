// The music server's library at size: a listing of N songs (100,000 by
// default) read by `parse_dump` (time, peak memory), the offline filter of
// that listing against 10,000 cached copies, and `server_listing()` end to
// end from the kept copy while the server cannot be reached (a refused
// loopback port; no discovery leaves this computer). Each figure stands
// beside its floor measured in the same run: for `parse_dump` a UTF-8
// validation pass over the same text, which any strict reader makes (and,
// where Debian's SIMD JSON reader is installed, that reader's figures); for
// `server_listing()` reading the kept copy's file and building the cache
// index.
//
//   bench_server_listing [N]
#include <fmt/format.h>
#include <sys/resource.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>

#include "djlib/dump_json.hpp"
#include "netlib/listing_reader.hpp"
#include "netlib/net_client.hpp"
#include "peak_memory.hpp"
#include "util/file_text.hpp"
#include "util/huge_pages.hpp"
#include "util/utf8.hpp"
#include "support/temp_folder.hpp"
#ifdef VELMO_BENCH_SIMDJSON
#include <simdjson.h>

#include "simdjson_listing.hpp"
#endif

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace velmo;
using namespace velmo::netlib;
using namespace velmo::bench;

namespace {

constexpr size_t kCachedCopies = 10000;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The process's processor time: on a loaded machine the wall time says little.
double cpu_ms() { return static_cast<double>(std::clock()) * 1000 / CLOCKS_PER_SEC; }

// The process's page faults so far: a first read's time goes mostly to
// touching fresh memory, which these count.
long page_faults() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

std::string server_listing_text(size_t songs) {
  records::Dump dump{.found = true, .db = "D:\\Dravik\\library.db", .server = "Den", .schema = 3};
  dump.tracks.reserve(songs);
  for (size_t i = 0; i < songs; ++i)
    dump.tracks.push_back({.path = fmt::format("D:\\Music\\Album {}\\Song {}.mp3", i / 100, i),
                           .title = fmt::format("Song {}", i),
                           .artist = fmt::format("Artist {}", i % 900),
                           .album = fmt::format("Album {}", i / 100),
                           .genre = "House",
                           .bpm = 120.0 + static_cast<double>(i % 400) / 10,
                           .key = "8A",
                           .duration = 181.25 + static_cast<double>(i % 60),
                           .added = 1700000000 + static_cast<int64_t>(i),
                           .folder = fmt::format("Album {}", i / 100),
                           .year = 1990 + static_cast<int64_t>(i % 35)});
  return djlib::dump_to_json(dump);
}

size_t heap_bytes(const std::string& text) { return text.capacity() > 15 ? text.capacity() + 1 : 0; }

// The memory the parsed listing holds: the record, its rows' room and every
// text that does not fit inside its record, in the listing's arena or each
// in heap room of its own.
size_t listing_bytes(const records::Dump& dump) {
  size_t bytes = sizeof dump + dump.tracks.capacity() * sizeof(records::Row);
  for (const auto* text : {&dump.db, &dump.root, &dump.otf, &dump.error, &dump.server, &dump.offline})
    bytes += heap_bytes(*text);
  if (dump.texts) return bytes + dump.texts->bytes();
  for (const auto& row : dump.tracks)
    for (const auto* text : {&row.path, &row.title, &row.artist, &row.album, &row.genre, &row.key, &row.folder})
      bytes += text->size() > 15 ? text->size() + 1 : 0;
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t songs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
  test_support::TempFolder data;
  const std::string text = server_listing_text(songs);

  double cpu_start = cpu_ms();
  const bool valid = is_valid_utf8(text);
  const double scan_cpu_ms = cpu_ms() - cpu_start;

  const double before = memory_mib();
  reset_peak_memory();
  auto start = Clock::now();
  cpu_start = cpu_ms();
  long faults_start = page_faults();
  auto listing = parse_dump(text);
  const double parse_ms = ms_since(start);
  const double parse_cpu_ms = cpu_ms() - cpu_start;
  const long parse_faults = page_faults() - faults_start;
  if (!listing) {
    std::fprintf(stderr, "parse_dump: %s\n", listing.error().c_str());
    return 1;
  }
  const double peak = peak_memory_mib();
  std::printf("parse_dump: %zu songs, %.1f MB of text in %.1f ms (processor %.1f ms, %.0f MB/s, %ld page faults); "
              "peak %.1f MiB over %.1f MiB before\n",
              listing->tracks.size(), text.size() / 1e6, parse_ms, parse_cpu_ms,
              text.size() / 1e6 / (parse_cpu_ms / 1000), parse_faults, peak, before);
  std::printf("  floor: UTF-8 validation of the text %.1f ms (processor, %s); parse_dump %.2fx floor\n", scan_cpu_ms,
              valid ? "valid" : "invalid", parse_cpu_ms / scan_cpu_ms);
  const double own_mib = listing_bytes(*listing) / 1048576.0;
  std::printf("  memory: %.1f MiB above the text's, the listing itself %.1f MiB (%.2fx)\n", peak - before, own_mib,
              (peak - before) / own_mib);

#ifdef VELMO_BENCH_SIMDJSON
  // The same room as the own reader takes, so that both pay the same first
  // touch for the song array.
  const auto simdjson_ms = [&text, songs = listing->tracks.size()](bool& read) {
    const double start = cpu_ms();
    records::Dump simd;
    simd.tracks.reserve(songs);
    prefer_huge_pages(simd.tracks.data(), simd.tracks.capacity() * sizeof(records::Row));
    read = simdjson_read_listing(text, simd);
    return cpu_ms() - start;
  };
  {
    cpu_start = cpu_ms();
    const bool simd_valid = simdjson_valid_utf8(text);
    const double simd_scan_ms = cpu_ms() - cpu_start;
    bool read = false;
    const double simd_ms = simdjson_ms(read);
    std::printf("  simdjson %d.%d.%d (%s kernels), none of the strict rules: %.1f ms (processor, %.0f MB/s, %s), "
                "%.2fx floor; its UTF-8 pass %.1f ms (%s)\n",
                int{simdjson::SIMDJSON_VERSION_MAJOR}, int{simdjson::SIMDJSON_VERSION_MINOR},
                int{simdjson::SIMDJSON_VERSION_REVISION}, simdjson::get_active_implementation()->name().c_str(),
                simd_ms, text.size() / 1e6 / (simd_ms / 1000), read ? "read" : "refused", simd_ms / scan_cpu_ms,
                simd_scan_ms, simd_valid ? "valid" : "invalid");
  }
#endif
  // Again with memory touched before, as in a program that has read
  // listings already: on some machines the first touch of fresh pages
  // weighs more than the reading.
  {
    (void)parse_dump(text);
    cpu_start = cpu_ms();
    (void)parse_dump(text);
    const double warm_ms = cpu_ms() - cpu_start;
    std::printf("  warm: parse_dump %.1f ms (processor, %.2fx floor)", warm_ms, warm_ms / scan_cpu_ms);
#ifdef VELMO_BENCH_SIMDJSON
    bool read = false;
    simdjson_ms(read);
    std::printf(", simdjson %.1f ms (processor)", simdjson_ms(read));
#endif
    std::printf("\n");
  }

  // Unreachable: a refused loopback port, and never a discovery.
  NetOptions options = default_net_options();
  options.discovery.destinations = {"127.0.0.1"};
  options.discovery.probe_ip = "127.0.0.1";
  options.rediscovery_gap_s = std::numeric_limits<int64_t>::max();
  NetClient client(data.path(),
                   Cfg{.mode = "server", .parent = Parent{"127.0.0.1", 9, "Den", "tok"}, .my_id = "bench"}, {},
                   options);
  const fs::path folder = cache_folder(data.path());
  fs::create_directories(folder);
  for (size_t i = 0; i < std::min(kCachedCopies, songs); ++i)
    std::ofstream(folder / cached_name(listing->tracks[i * (songs / std::min(kCachedCopies, songs))].path,
                                       {1700000000, 4000000}))
        .close();

  start = Clock::now();
  cpu_start = cpu_ms();
  const auto index = client.cache_index();
  std::erase_if(listing->tracks, [&index](const records::Row& row) { return !row_is_cached(index, row.path); });
  std::printf("offline filter: %zu of %zu songs kept against %zu cached copies in %.1f ms (processor %.1f ms, "
              "index built from the folder included)\n",
              listing->tracks.size(), songs, index.size(), ms_since(start), cpu_ms() - cpu_start);

  {
    std::ofstream(data.path() / "server-library.json") << text;
  }
  client.invalidate_cache_index();
  start = Clock::now();
  cpu_start = cpu_ms();
  const size_t floor_bytes = read_file_text(data.path() / "server-library.json").value_or("").size();
  const size_t floor_entries = client.cache_index().size();
  const double floor_ms = ms_since(start), floor_cpu_ms = cpu_ms() - cpu_start;
  client.invalidate_cache_index();
  reset_peak_memory();
  start = Clock::now();
  cpu_start = cpu_ms();
  faults_start = page_faults();
  const auto offline = client.server_listing();
  const double listing_ms = ms_since(start);
  const std::string answer = djlib::dump_to_json(offline);
  const double answer_ms = ms_since(start);
  std::printf("server_listing from the kept copy: %zu songs in %.1f ms, with its JSON answer %.1f ms "
              "(processor %.1f ms, %ld page faults); peak %.1f MiB\n",
              offline.tracks.size(), listing_ms, answer_ms, cpu_ms() - cpu_start, page_faults() - faults_start,
              peak_memory_mib());
  std::printf("  floor: reading the kept copy (%zu bytes) and the cache index (%zu copies) %.1f ms (processor "
              "%.1f ms); server_listing with its answer %.2fx floor\n",
              floor_bytes, floor_entries, floor_ms, floor_cpu_ms, answer_ms / floor_ms);
  std::printf("  %s\n", offline.offline.c_str());
  return offline.tracks.size() == listing->tracks.size() ? 0 : 1;
}
