/*
 * Connects the lyrics commands to the code that does the work: each handler takes its arguments
 * from the context, makes the call and turns the outcome into an answer or a failure. Get and
 * fetch answer with the same JSON form, and the scan handlers all work through lyrics_scan().
 */
#include "lyrics/commands.hpp"

#include "lyrics/lookup.hpp"
#include "lyrics/scan.hpp"
#include "lyrics/scan_item_args.hpp"
#include "util/data_dir.hpp"

namespace velmo::lyrics {

using command::answer_json_text;
using command::answer_null;
using command::CommandContext;
using command::CommandResult;

namespace {

// Returns a copy, with default settings when the app has none set.
LyricsService service_of(const CommandContext& c) { return c.app.lyrics ? *c.app.lyrics : LyricsService{}; }

}  // namespace

CommandResult cmd_lyrics_get(CommandContext& c) {
  return answer_json_text(lyrics_result_json(read_lyrics(c.args.text("path"))));
}

CommandResult cmd_lyrics_save(CommandContext& c) {
  auto saved = save_lyrics(c.args.text("path"), c.args.text("text"));
  if (!saved) return fail(saved.error());
  return command::answer(Json(*saved));
}

CommandResult cmd_lyrics_fetch(CommandContext& c) {
  auto found = lookup_lyrics(service_of(c), c.args.text("path"), c.args.text("artist"), c.args.text("title"),
                             c.args.text("album"), c.args.number("dur"));
  // Only the sentence is passed on; the kind of failure is dropped here, whereas the scan's
  // callback returns the whole error.
  if (!found) return fail(found.error().sentence);
  return answer_json_text(lyrics_result_json(*found));
}

CommandResult cmd_lyrics_scan_start(CommandContext& c) {
  auto items = take_scan_items(c.args.json("items"), c.args.sent_text());
  // Bad items are reported against the argument itself, before the data folder or the scan is
  // touched.
  if (!items) return command::reject_argument(c, "items", items.error());
  const auto data = app_data_dir();
  if (!data) return fail(data.error());
  // The service is captured by value, so the callback holds nothing that belongs to this command's
  // context.
  auto env = system_scan_env([service = service_of(c)](const std::string& path, const std::string& artist,
                                                        const std::string& title, const std::string& album,
                                                        double duration) {
    return lookup_lyrics(service, path, artist, title, album, duration);
  });
  if (auto started = lyrics_scan().start(*data, std::move(*items), std::move(env)); !started)
    return fail(started.error());
  return answer_null();
}

CommandResult cmd_lyrics_scan_stop(CommandContext&) {
  lyrics_scan().stop();
  return answer_null();
}

CommandResult cmd_lyrics_scan_state(CommandContext&) {
  return answer_json_text(scan_state_json(lyrics_scan().state()));
}

}  // namespace velmo::lyrics
