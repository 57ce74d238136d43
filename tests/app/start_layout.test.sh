#!/usr/bin/env bash
# The player shows once, in its layout. On a first start under a window
# manager, the first screen picture of the main window after "main window
# shown" already shows the Fill layout (the main window as wide on screen as
# once everything has settled, not at its 1x width) and the visuals window
# under its own title (its title bar as it is once settled). Then window places hold: started in Normal with the
# equalizer saved at 300,266, it comes back there; closed and started again,
# it is still there. The pictures are kept beside the program under
# screenshots/start_layout_first.png and start_layout_settled.png.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager
shots="$(screenshots_folder)"
settings="$XDG_DATA_HOME/com.velmo.player/settings.json"

# Outlines the main window in a colour nothing else draws, and logs, whenever
# it changes, a "places" line: the box of the main window and of the visuals
# window's title bar in page pixels from the page's corner, and each open
# window's position in player pixels from the stage's corner.
use_probe <<'JS'
(() => {
  if (!['/', '/index.html'].includes(location.pathname)) return;
  const log = probeLog;
  addEventListener('DOMContentLoaded', () => {
    const mark = document.createElement('style');
    mark.textContent = '#webamp #main-window { outline: 2px solid #ff00ff !important; outline-offset: -2px; }';
    document.head.appendChild(mark);
  });
  // The web view answers the box of an element under a CSS zoom in that
  // element's own pixels: the player's zoom and the window's scale bring
  // it back to page pixels.
  const page_box = (el, zoom) => {
    const css = getComputedStyle(document.documentElement);
    const id = el.closest('.window')?.id;
    const own = id === 'playlist-window' ? css.getPropertyValue('--kpl')
      : ['main-window', 'equalizer-window'].includes(id) ? css.getPropertyValue('--ktop') : '1';
    const k = zoom * (Number(own) || 1);
    const b = el.getBoundingClientRect();
    return { left: b.left * k, top: b.top * k, width: b.width * k, height: b.height * k };
  };
  const text = (b) => b ? [b.left, b.top, b.width, b.height].map(Math.round).join(',') : '-';
  let last = '';
  const report = () => {
    const player = document.getElementById('webamp');
    const stage = document.getElementById('stage')?.getBoundingClientRect();
    const main = document.getElementById('main-window');
    if (!player || !stage || !main) return;
    const zoom = Number(getComputedStyle(player).zoom) || 1;
    const vis_top = document.querySelector('#webamp .gen-window .gen-top');
    const places = { main, eq: document.getElementById('equalizer-window'), pl: document.getElementById('playlist-window') };
    const pos = Object.entries(places).map(([name, el]) => {
      const b = el && page_box(el, zoom);
      return b ? `${name}:${Math.round((b.left - stage.left) / zoom)},${Math.round((b.top - stage.top) / zoom)}` : `${name}:-`;
    }).join(' ');
    const line = `places main ${text(page_box(main, zoom))} vistitle ${text(vis_top && page_box(vis_top, zoom))} pos ${pos}`;
    if (line !== last) log(line);
    last = line;
  };
  addEventListener('load', () => setInterval(report, 200));
})();
JS

fail() {
  echo "FAIL: $1"; show_output; exit 1
}
places_line() { { grep -E '\[probe\] places ' "$(log_file)" 2>/dev/null || true; } | tail -1; }
field() { places_line | sed -E "s/.* $1 ([^ ]+).*/\1/"; }
positions() { places_line | sed -E 's/.* pos (.*)$/\1/'; }
# Waits until the probe's line has not changed for three seconds.
settle() { wait_stable places_line 30 3 "the layout did not settle"; }
# The main window (not the splash, which has the same title), when viewable.
main_window() {
  local w
  for w in $(xdotool search --onlyvisible --name '^VELMO Media Player$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)"
    ((WIDTH > 600)) && { echo "$w"; return; }
  done
}
# A picture of the main window into $1; fails when it is not viewable.
shoot() {
  local w; w="$(main_window)"
  [[ -n "$w" ]] || return 1
  eval "$(xdotool getwindowgeometry --shell "$w")"
  import -silent -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1" 2>/dev/null
}
# The box (w h x y) of the outline's colour in picture $1, or nothing.
outline_box() {
  convert "$1" -alpha off -fuzz 8% -fill black +opaque '#ff00ff' -fill white -opaque '#ff00ff' -trim \
    -format '%w %h %X %Y' info: 2>/dev/null | sed 's/+//g' | awk '$1 > 1 && $2 > 1'
}
# How many pixels of the box "x,y,w,h" differ between pictures $1 and $2.
differing() {
  local x y w h
  IFS=, read -r x y w h <<<"$3"
  convert "$1" -crop "${w}x${h}+${x}+${y}" +repage "$DATA_HOME/a.png"
  convert "$2" -crop "${w}x${h}+${x}+${y}" +repage "$DATA_HOME/b.png"
  compare -metric AE -fuzz 12% "$DATA_HOME/a.png" "$DATA_HOME/b.png" null: 2>&1 || true
}
# Starts the program again and waits until the main window and the
# equalizer stand at the saved places, the playlist closed.
start_and_expect_saved_places() {
  rm -f "$(log_file)"
  start_velmo "$velmo"
  wait_for_log 'main window shown' 60
  settle
  [[ "$(positions)" == "main:0,0 eq:300,266 pl:-" ]] || fail "the windows came back at $(positions)"
}
close_program() {
  close_main_window
  wait_for_exit 20
  ((VELMO_EXIT == 0)) || fail "exit code $VELMO_EXIT"
}

echo "-- a first start: the first picture already shows the Fill layout and the visuals window's own title"
start_velmo "$velmo"
wait_for_log 'main window shown' 60
# On a machine too busy for the page to report ready in time, the program
# shows the window anyway; the page's layout is judged once it reported.
wait_for_log '\[main\] phase app_ready' 60
first="$shots/start_layout_first.png"
wait_until 'shoot "$first" && [[ -n "$(outline_box "$first")" ]]' 20 "the main window did not show its player"
read -r first_w first_h _ _ <<<"$(outline_box "$first")"
settle
settled="$shots/start_layout_settled.png"
shoot "$settled" || fail "the main window is not viewable"
read -r w h _ _ <<<"$(outline_box "$settled")"
echo "main window outlined ${first_w}x${first_h} at first, ${w}x${h} settled; settled: $(places_line)"
((w > 300)) || fail "the settled layout is not the Fill layout's ($w px wide)"
((first_w - w <= 2 && w - first_w <= 2 && first_h - h <= 2 && h - first_h <= 2)) ||
  fail "the first picture shows the main window at ${first_w}x${first_h}, the Fill layout at ${w}x${h}"
title="$(field vistitle)"
[[ "$title" != - ]] || fail "no visuals window"
changed="$(differing "$first" "$settled" "$title")"
IFS=, read -r _ _ tw th <<<"$title"
echo "visuals title bar $title: $changed of $((tw * th)) pixels differ"
((changed * 10 <= tw * th)) || fail "the first picture's visuals title bar differs from its own title's"
close_program

echo "-- started in Normal with the equalizer at 300,266, it is there"
node -e '
  const fs = require("fs");
  const s = JSON.parse(fs.readFileSync(process.argv[1], "utf8"));
  s.size = -1;
  s.layout = JSON.parse(process.env.QUIET_LAYOUT);
  s.layout.equalizer.position = { left: 300, top: 266 };
  s.layout.playlist.closed = true;
  fs.writeFileSync(process.argv[1], JSON.stringify(s));
' "$settings"
start_and_expect_saved_places

echo "-- closed and started again, every window is where it was"
close_program
node -e '
  const { layout } = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
  const at = (id) => `${layout[id].position.left},${layout[id].position.top}`;
  if (at("main") !== "0,0" || at("equalizer") !== "300,266") { console.error("FAIL: saved", JSON.stringify(layout)); process.exit(1); }
' "$settings"
start_and_expect_saved_places
close_program
echo "PASS"
