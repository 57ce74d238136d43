/*
 * Walks a list of songs on a background thread and gets lyrics for those that have none. Two JSON
 * files carry results between scans: songs settled for good, and songs the site didn't know, each
 * with the time of asking. `start` claims the one running slot and launches `work`, which filters
 * the list by both files, checks each remaining song on disk, and calls the lookup if nothing is
 * stored. Progress goes through `update` under the mutex, so `state` can be polled meanwhile,
 * while `stop` sets an atomic flag that the worker polls.
 */
#include "lyrics/scan.hpp"

#include <fmt/format.h>

#include <thread>

#include "util/atomic_file.hpp"
#include "util/detached_thread.hpp"
#include "util/file_name.hpp"
#include "util/file_text.hpp"
#include "util/json.hpp"
#include "util/text.hpp"

namespace velmo::lyrics {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The first word matters: at the end `work` replaces a message starting with "Scanning" by the
// summary and leaves others, such as the stopped one, standing.
constexpr std::string_view kOpening = "Scanning the library for lyrics...";
constexpr std::string_view kStopped = "Stopped - SCAN again carries on";
constexpr std::string_view kSlowDown = "The lyrics site asked to slow down - waiting a minute...";
constexpr std::string_view kResumed = "Scanning the songs without lyrics...";
// Unreachable results in a row before the scan gives up; any other lookup outcome except a 429
// sets the count back to 0.
constexpr int kUnreachableLimit = 5;
constexpr uint64_t kDoneWriteAt = 200;
constexpr uint64_t kMissWriteAbove = 24;
constexpr auto kPause = std::chrono::milliseconds(700);

std::optional<json> read_json_file(const fs::path& file) {
  auto text = read_file_text(file);
  if (!text) return std::nullopt;
  // With exceptions off, malformed text gives a discarded value instead of a throw.
  json parsed = json::parse(*text, nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

// Both files go through a temp file and a rename: a cut miss file would
// count as empty, and every miss would be asked of the service again.
void write_json_file(const fs::path& file, const json& value) {
  (void)write_file_atomically(file, value.dump(-1, ' ', false, json::error_handler_t::replace));
}

void save_scan_done(const fs::path& file, const DoneList& done) {
  // Starts as an array so that an empty list is written as "[]", not null, which the loader would
  // not take as a list.
  json out = json::array();
  for (const auto& key : done) out.push_back(key);
  write_json_file(file, out);
}

void save_lyrics_misses(const fs::path& file, const MissTable& misses) {
  json out = json::object();
  for (const auto& [key, at] : misses) out[key] = at;
  write_json_file(file, out);
}

// Follows symbolic links and accepts anything that exists and isn't a directory.
bool is_song_file(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  const auto status = fs::status(path, ec);
  return !ec && fs::exists(status) && !fs::is_directory(status);
}

// The item's title, else the file name without its extension.
std::string title_to_look_up(const ScanItem& item) {
  if (!is_blank(item.title)) return item.title;
  return std::string(stem_of(item.path));
}

}  // namespace

std::string scan_state_json(const LyricsScanState& s) {
  return to_json_text(Json{{"running", s.running},
                           {"total", s.total},
                           {"done", s.done},
                           {"had", s.had},
                           {"found", s.found},
                           {"missed", s.missed},
                           {"failed", s.failed},
                           {"current", s.current},
                           {"msg", s.msg}});
}

ScanEnv system_scan_env(decltype(ScanEnv::lookup) lookup) {
  return ScanEnv{
      .lookup = std::move(lookup),
      .unix_now =
          [] {
            using namespace std::chrono;
            return std::max<int64_t>(0, duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
          },
      .sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); },
      .start_thread = start_detached,
  };
}

DoneList load_scan_done(const fs::path& file) {
  const auto value = read_json_file(file);
  if (!value || !value->is_array()) return {};
  DoneList done;
  for (const auto& key : *value) {
    // One entry of the wrong type voids the whole list, not just itself.
    if (!key.is_string()) return {};
    done.insert(key.get<std::string>());
  }
  return done;
}

MissTable load_lyrics_misses(const fs::path& file) {
  const auto value = read_json_file(file);
  if (!value || !value->is_object()) return {};
  MissTable misses;
  for (const auto& [key, at] : value->items()) {
    // A negative or fractional time voids the whole table: {"a":5,"b":-1} loads as empty.
    if (!at.is_number_unsigned()) return {};
    misses[key] = at.get<uint64_t>();
  }
  return misses;
}

LyricsScan& lyrics_scan() {
  // Never destroyed: a scan's detached thread may still be at work when the
  // process ends.
  static auto* scan = new LyricsScan;
  return *scan;
}

LyricsScanState LyricsScan::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

Status LyricsScan::start(const fs::path& data_folder, std::vector<ScanItem> items, ScanEnv env) {
  std::error_code ec;
  fs::create_directories(data_folder, ec);
  const fs::path miss_file = data_folder / "lyrics-misses.json";
  {
    // The check and the claim share one lock, so two callers can't both start a scan. The record
    // is reset before the thread exists, so its updates can't be overwritten here.
    std::lock_guard lock(mutex_);
    if (state_.running) return fail("The lyrics scan is already running");
    state_ = LyricsScanState{.running = true, .total = items.size(), .msg = std::string(kOpening)};
  }
  // Clears a stop request left from an earlier scan; this must come before the thread starts, or
  // the worker would quit at its first song.
  stop_.store(false);
  auto started = env.start_thread(
      [this, miss_file, items = std::move(items), env]() mutable { work(miss_file, items, env); });
  if (!started) {
    // Gives the slot back; otherwise every later start would be refused.
    update([](LyricsScanState& s) { s.running = false; });
    return fail(fmt::format("could not start the lyrics scan ({})", started.error()));
  }
  return {};
}

void LyricsScan::work(const fs::path& miss_file, const std::vector<ScanItem>& items, const ScanEnv& env) {
  // Read once, so all misses of this scan carry its starting time.
  const int64_t now_signed = env.unix_now();
  const uint64_t now = now_signed > 0 ? static_cast<uint64_t>(now_signed) : 0;
  MissTable misses = load_lyrics_misses(miss_file);
  std::erase_if(misses, [&](const auto& entry) {
    // A time in the future counts as age 0, since the unsigned subtraction would wrap to a huge
    // age and drop the entry. With now at 8000000, an entry from 100 is 7999900 old and goes; one
    // from 1000000 stays.
    const uint64_t age = entry.second > now ? 0 : now - entry.second;
    return age >= static_cast<uint64_t>(kMissLifetimeS);
  });
  const fs::path done_file = fs::path(miss_file).replace_filename("lyrics-scan-done.json");
  DoneList done = load_scan_done(done_file);

  // Points into `items`, which must stay alive and unchanged for the whole scan.
  std::vector<const ScanItem*> kept;
  uint64_t skipped_had = 0, skipped_missed = 0;
  for (const auto& item : items) {
    // Both files are keyed by the lower-cased path, so paths differing just in case share one
    // entry.
    const std::string key = lower_case(item.path);
    if (done.contains(key)) ++skipped_had;
    else if (misses.contains(key)) ++skipped_missed;
    else kept.push_back(&item);
  }
  // Of 100 songs with 60 done and 10 missed, the total becomes 30, while `had` and `missed` start
  // at 60 and 10 and grow from there.
  update([&](LyricsScanState& s) {
    s.total = kept.size();
    s.had = skipped_had;
    s.missed = skipped_missed;
    s.msg = fmt::format("Scanning {} songs without lyrics ({} of the {} already have them, {} weren't on the site lately)",
                        kept.size(), skipped_had, items.size(), skipped_missed);
  });

  uint64_t done_additions = 0, miss_additions = 0;
  int unreachable = 0;
  for (const ScanItem* item : kept) {
    if (stop_.load()) {
      update([](LyricsScanState& s) { s.msg = kStopped; });
      break;
    }
    const std::string key = lower_case(item->path);
    update([&](LyricsScanState& s) {
      ++s.done;
      s.current = item->artist.empty() ? item->title : fmt::format("{} - {}", item->artist, item->title);
    });
    // Looked up again because the list may name a path twice: the first copy may have settled it
    // during this scan.
    if (done.contains(key)) {
      update([](LyricsScanState& s) { ++s.had; });
      continue;
    }
    if (misses.contains(key)) {
      update([](LyricsScanState& s) { ++s.missed; });
      continue;
    }
    // Counted as failed but put in neither file, so a later scan tries the song again.
    if (!is_song_file(item->path)) {
      update([](LyricsScanState& s) { ++s.failed; });
      continue;
    }
    if (!read_lyrics(item->path).src.empty()) {
      update([](LyricsScanState& s) { ++s.had; });
      done.insert(key);
      if (++done_additions >= kDoneWriteAt) {
        save_scan_done(done_file, done);
        done_additions = 0;
      }
      continue;
    }

    auto looked_up = env.lookup(item->path, item->artist, title_to_look_up(*item), item->album, item->duration);
    // A file name in the result means the lyrics were saved beside the song; a success without one
    // counts as failed and stays open for the next scan.
    if (looked_up && !looked_up->file.empty()) {
      update([](LyricsScanState& s) { ++s.found; });
      done.insert(key);
      ++done_additions;
      unreachable = 0;
    } else if (looked_up) {
      update([](LyricsScanState& s) { ++s.failed; });
      unreachable = 0;
    } else if (looked_up.error().kind == LookupFailure::NotFound) {
      update([](LyricsScanState& s) { ++s.missed; });
      misses[key] = now;
      ++miss_additions;
      unreachable = 0;
    } else if (looked_up.error().kind == LookupFailure::RateLimited) {
      // Recorded nowhere: the next scan asks for this song again.
      update([](LyricsScanState& s) { s.msg = kSlowDown; });
      // Sleeps in one-second steps so that a stop request needn't wait out the minute.
      for (int second = 0; second < 60 && !stop_.load(); ++second) env.sleep(std::chrono::seconds(1));
      update([](LyricsScanState& s) { s.msg = kResumed; });
    } else if (looked_up.error().kind == LookupFailure::Unreachable) {
      update([](LyricsScanState& s) { ++s.failed; });
      if (++unreachable >= kUnreachableLimit) {
        update([&](LyricsScanState& s) { s.msg = fmt::format("Stopped: {}", looked_up.error().sentence); });
        break;
      }
    } else {
      update([](LyricsScanState& s) { ++s.failed; });
      unreachable = 0;
    }
    if (miss_additions > kMissWriteAbove) {
      save_lyrics_misses(miss_file, misses);
      miss_additions = 0;
    }
    // Spaces out the lookups; songs settled without one skip this through `continue`.
    env.sleep(kPause);
  }

  // Every way out of the loop comes through here. Both files are written before `running` is
  // cleared, so a new scan can't start and load them too early.
  save_lyrics_misses(miss_file, misses);
  save_scan_done(done_file, done);
  update([](LyricsScanState& s) {
    s.running = false;
    s.current.clear();
    if (s.msg.starts_with("Scanning"))
      s.msg = fmt::format("Done: {} found and saved, {} already had lyrics, {} not on the site", s.found, s.had,
                          s.missed);
  });
}

}  // namespace velmo::lyrics
