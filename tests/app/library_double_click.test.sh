#!/usr/bin/env bash
# A double click on a library song, made with the pointer as a user makes it,
# puts the song right after the one that plays: on a row not selected yet,
# then on a row a click selected first, which goes behind the first.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager

make_audio="$(realpath "$(dirname "$0")/../fixtures/make-audio")"
music="$DATA_HOME/music"
mkdir -p "$music" "$XDG_DATA_HOME/com.velmo.player"
# The playing song lasts beyond any wait of the test.
"$make_audio" "$music/playing.mp3" 600
for name in after picked chosen; do "$make_audio" "$music/$name.mp3" 2; done
make_dj_library "$DATA_HOME/com.dravik.dj/library.db" "$music" "" <<SQL
INSERT INTO tracks VALUES ('$music/picked.mp3', 'Picked', 'Band A', '', '', 0, '', 2, 0, 0, '', 'picked.mp3', 0);
INSERT INTO tracks VALUES ('$music/chosen.mp3', 'Chosen', 'Band B', '', '', 0, '', 2, 0, 0, '', 'chosen.mp3', 0);
SQL
MUSIC="$music" node -e '
  const dir = process.env.MUSIC;
  process.stdout.write(JSON.stringify({
    v: 4, libSource: "dv", libOpen: true,
    playlist: ["playing", "after"].map((n) => ({ p: `${dir}/${n}.mp3`, t: n })),
    current: 0,
    layout: JSON.parse(process.env.QUIET_LAYOUT),
  }));' >"$XDG_DATA_HOME/com.velmo.player/settings.json"

# Plays the first song (a double click in the playlist), then logs the page
# points of the library's rows ("points ...", again whenever they move), the
# library's selection and the playlist's titles whenever they change.
use_probe "$(cat "$(dirname "$0")/probes/wait.js")" <<'JS'
(() => {
  if (!probeOnMainPage) return;
  const log = probeLog;
  const playing = [];
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function () {
    playing.push(this);
    return play.call(this);
  };
  const lib_row = (title) => [...document.querySelectorAll('#lib .lb-row')].find((r) => r.querySelector('.c-t').textContent === title);
  const centre = (el) => {
    const r = el.getBoundingClientRect();
    return `${Math.round(r.x + r.width / 2)},${Math.round(r.y + r.height / 2)}`;
  };
  const watch = (read, say) => {
    let last = null;
    setInterval(() => {
      const now = read();
      if (now !== last) log(say(now));
      last = now;
    }, 100);
  };
  const run = async () => {
    await probeWaitFor(() => probeRows().length === 2 && lib_row('Picked') && lib_row('Chosen'), 30000, 'the rows');
    const first = probeRows()[0];
    for (const type of ['mousedown', 'mouseup', 'click', 'dblclick']) {
      first.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, view: window, button: 0 }));
    }
    await probeWaitFor(() => playing.some((el) => el.src.includes('playing.mp3') && el.currentTime > 0.3), 20000, 'the first song playing');
    log('first song playing');
    watch(() => `picked ${lib_row('Picked') ? centre(lib_row('Picked')) : '-'} chosen ${lib_row('Chosen') ? centre(lib_row('Chosen')) : '-'}`, (points) => `points ${points}`);
    watch(() => [...document.querySelectorAll('#lib .lb-row.sel .c-t')].map((c) => c.textContent).join(','), (sel) => `selected ${sel}`);
    watch(() => probeRows().map((r) => r.textContent.replace(/^\s*\d+\.\s*/, '').trim()).join(' | '), (titles) => `playlist ${titles}`);
  };
  addEventListener('DOMContentLoaded', () => run().catch((e) => log(`failed: ${e.message}`)));
})();
JS

start_velmo "$velmo"
wait_for_log 'main window shown' 30
wait_for_log '\[probe\] first song playing' 60
wait_for_log '\[probe\] points picked [0-9]+,[0-9]+ chosen ' 20
wait_for_log '\[probe\] playlist playing \| after$' 20
focus_main_window

point() { grep -E '\[probe\] points ' "$(log_file)" | tail -1 | sed -E "s/.* $1 ([0-9]+),([0-9]+).*/\1 \2/"; }
# Clicks the row of $1 $2 times, 80 ms apart, at its centre in the main window.
click_row() {
  local x y; read -r x y <<<"$(point "$1")"
  eval "$(xdotool getwindowgeometry --shell "$main")"
  xdotool mousemove --sync $((X + x)) $((Y + y)) click --repeat "$2" --delay 80 1
}

echo "-- a double click on a row not selected plays it next"
wait_for_log '\[probe\] selected $' 10
click_row picked 2
wait_for_log '\[probe\] playlist playing \| Band A - Picked \| after$' 20

echo "-- a double click on a selected row plays it next, behind the first"
click_row chosen 1
wait_for_log '\[probe\] selected Chosen$' 10
click_row chosen 2
wait_for_log '\[probe\] playlist playing \| Band A - Picked \| Band B - Chosen \| after$' 20
echo "PASS"
