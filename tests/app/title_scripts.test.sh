#!/usr/bin/env bash
# Titles in the scripts music collections carry draw with glyphs in the
# playlist: Japanese, Chinese, Korean, Cyrillic, Greek, Hebrew, Arabic and
# Thai. Each row is photographed twice, as the program draws it and with its
# title's letters swapped for a code point no font has (U+E000, drawn as a
# box); a row drawn with glyphs differs from its boxes. A control row that
# holds boxes both times must come out the same, which shows that the two
# pictures are compared at the rows' places.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager

songs="$DATA_HOME/songs"
tone_songs "$songs" 1 start japanese chinese korean cyrillic greek hebrew arabic thai control

data="$XDG_DATA_HOME/com.velmo.player"
playlists="$XDG_DATA_HOME/com.dravik.dj/playlists"
shots="$(screenshots_folder)"
mkdir -p "$data" "$playlists"
# The first song is the current one, drawn in its own colour: it is left out.
# The playlist window is four steps taller than the player's least, so that
# it shows every song (the player draws only the rows in view).
SONGS="$songs" node -e '
  const layout = JSON.parse(process.env.QUIET_LAYOUT);
  layout.playlist.size = { extraWidth: 0, extraHeight: 4 };
  const titles = {
    start: "Start", japanese: "さくら色", chinese: "我们的歌", korean: "사랑노래", cyrillic: "Зима",
    greek: "Μέρα", hebrew: "אהבה", arabic: "حلمي", thai: "เพลง", control: "\u{E001}\u{E001}\u{E001}\u{E001}",
  };
  process.stdout.write(JSON.stringify({
    v: 4, libSource: "dv", size: -1, libOpen: false, current: 0,
    playlist: Object.entries(titles).map(([n, t]) => ({ p: `${process.env.SONGS}/${n} song.wav`, t })),
    layout,
  }));' >"$data/settings.json"

use_probe "$(cat "$(dirname "$0")/probes/wait.js")" <<'JS'
(() => {
  if (!probeOnMainPage) return;
  const vel = window.__vel;
  const painted = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const SAMPLES = 8;
  const lengths = () => [...document.querySelectorAll('#webamp #playlist-window .playlist-track-durations > div')];
  // Every row's box but the first's, in page pixels: "left,top,width,height ...".
  const boxes = () => probeRows().slice(1).map((r) => {
    const b = r.getBoundingClientRect();
    return [b.left, b.top, b.width, b.height].map(Math.round).join(',');
  }).join(' ');
  addEventListener('load', async () => {
    try {
      await probeWaitFor(() => probeRows().length === SAMPLES + 2, 30000, 'the songs');
      // The lengths column widens once the songs' lengths are read, which
      // narrows the titles: the rows are measured after that.
      await probeWaitFor(() => lengths().length === SAMPLES + 2 && lengths().every((d) => d.textContent.trim()),
        30000, 'the songs\' lengths');
      await document.fonts.ready;
      // The start-up lays the windows out more than once: the rows are
      // measured once they have kept their places for a second.
      await probeWaitStable(boxes, 1000, 30000, 'rows that stay in place');
      await painted();
      probeLog(`rows ${boxes()}`);
      await probeWaitFor(async () => (await vel.invoke('pl_list', {})).includes('first shot'), 20000, 'the first picture');
      // The same rows with each letter of the titles as a box (a row holds
      // its number, ". " and its title as three texts).
      for (const row of probeRows().slice(1, SAMPLES + 1)) {
        const title = row.firstElementChild.lastChild;
        title.textContent = title.textContent.replace(/./gu, '\u{E000}');
      }
      await painted();
      probeLog(`boxes drawn at ${boxes()}`);
    } catch (e) {
      probeLog(`failed: ${e.message}`);
    }
  });
})();
JS

start_velmo "$velmo"
wait_for_log '\[probe\] rows ' 60
rows="$(sed -n 's/.*\[probe\] rows \(.*\)$/\1/p' "$(log_file)" | tail -1)"
# The page can settle its rows while the window still waits off the screen
# for the hand-over: the window's place is read once it is shown and still.
wait_for_log 'main window shown' 30
main="$(main_window_id)" || fail "no main window"
wait_stable 'xdotool getwindowgeometry --shell "$main"' 10
eval "$STABLE"
import -silent -window root "$DATA_HOME/glyphs.png"
echo '[]' >"$playlists/first shot.json"
wait_for_log '\[probe\] boxes drawn at ' 20
import -silent -window root "$DATA_HOME/boxes.png"
grep -qF "[probe] boxes drawn at $rows" "$(log_file)" || fail "the rows moved between the two pictures"
cp "$DATA_HOME/glyphs.png" "$shots/title-scripts.png"

# Crops one row's box (page pixels) out of both pictures.
crop_row() {
  local crop="${3}x${4}+$((X + $1))+$((Y + $2))"
  convert "$DATA_HOME/glyphs.png" -crop "$crop" +repage "$DATA_HOME/row-glyphs.png"
  convert "$DATA_HOME/boxes.png" -crop "$crop" +repage "$DATA_HOME/row-boxes.png"
}
names=(japanese chinese korean cyrillic greek hebrew arabic thai control)
i=0
for box in $rows; do
  IFS=, read -r left top width height <<<"$box"
  crop_row "$left" "$top" "$width" "$height"
  differing="$(compare -metric AE "$DATA_HOME/row-glyphs.png" "$DATA_HOME/row-boxes.png" null: 2>&1 || true)"
  if [[ "${names[i]}" == control ]]; then
    # The row's text lit on the dark list: the crop is on a row.
    lit="$(convert "$DATA_HOME/row-boxes.png" -colorspace gray -threshold 25% -format '%[fx:round(mean*w*h)]' info:)"
    [[ "$differing" == 0 ]] && ((lit > 20)) ||
      fail "the control row differs in $differing pixels and has $lit lit: the rows are not where they were measured"
  else
    ((${differing%.*} > 20)) || fail "the ${names[i]} title draws as boxes ($differing pixels differ from boxes)"
  fi
  i=$((i + 1))
done
((i == ${#names[@]})) || fail "$i rows measured"
if grep -q '\[probe\] failed' "$(log_file)"; then show_output; exit 1; fi
echo "screenshot: $shots/title-scripts.png"; echo "PASS"
