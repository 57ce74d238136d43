#!/usr/bin/env bash
# Sizes and mini mode in the running program. Started in Double with a
# saved layout: dragging the equalizer's title bar by 100 px each way moves
# it as far on screen; Alt+M shrinks the window to the box of the player
# windows plus the 14-pixel strip, and Alt+M again puts every window back. Alt+M and the
# strip's X end the program in mini mode; started again at text size 150 %
# in Sharp, it comes back in mini mode at 1.5 times that box, and Alt+M
# gives back the positions from before the first Alt+M at the zoom
# 1 / 1.5. Screenshots of the full and the mini window are kept beside the
# program under screenshots/layout_full.png and layout_mini.png.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager
shots="$(screenshots_folder)"

settings="$XDG_DATA_HOME/com.velmo.player/settings.json"
mkdir -p "$(dirname "$settings")"
printf '{"v":4,"libSource":"dv","size":2,"layout":%s}' "$QUIET_LAYOUT" >"$settings"

# Logs, whenever it changes, a "layout" line: mini 0 or 1, the player's
# zoom, the box of the player windows (page pixels: left,top,width,height),
# the equalizer's box and its title bar's middle, each window's position in
# player pixels from the stage's corner, and the strip's X button's middle.
use_probe <<'JS'
(() => {
  if (!['/', '/index.html'].includes(location.pathname)) return;
  const log = probeLog;
  const r = (v) => Math.round(v * 10) / 10;
  const ids = { main: 'main-window', eq: 'equalizer-window', pl: 'playlist-window' };
  let last = '';
  // The web view answers the box of an element under a CSS zoom in that
  // element's own pixels: the player's zoom and the window's scale bring
  // it back to page pixels.
  const page_box = (el, zoom) => {
    const css = getComputedStyle(document.documentElement);
    const window_el = el.closest('.window');
    const own = window_el?.id === 'playlist-window' ? css.getPropertyValue('--kpl')
      : ['main-window', 'equalizer-window'].includes(window_el?.id) ? css.getPropertyValue('--ktop') : '1';
    const k = zoom * (Number(own) || 1);
    const b = el.getBoundingClientRect();
    return { left: b.left * k, top: b.top * k, right: b.right * k, bottom: b.bottom * k, width: b.width * k, height: b.height * k };
  };
  const report = () => {
    const player = document.getElementById('webamp');
    const stage = document.getElementById('stage')?.getBoundingClientRect();
    if (!player || !stage) return;
    const zoom = Number(getComputedStyle(player).zoom) || 1;
    const shown = [...player.querySelectorAll('.window')].map((w) => page_box(w, zoom));
    if (!shown.length) return;
    const left = Math.min(...shown.map((b) => b.left));
    const top = Math.min(...shown.map((b) => b.top));
    const right = Math.max(...shown.map((b) => b.right));
    const bottom = Math.max(...shown.map((b) => b.bottom));
    const eq_el = document.getElementById('equalizer-window');
    const bar_el = eq_el?.querySelector('.draggable');
    const eq = eq_el && page_box(eq_el, zoom);
    const bar = bar_el && page_box(bar_el, zoom);
    const x = document.querySelector('#ministrip button.x')?.getBoundingClientRect();
    const pos = Object.entries(ids).map(([name, id]) => {
      const el = document.getElementById(id);
      const b = el && page_box(el, zoom);
      return b ? `${name}:${Math.round((b.left - stage.left) / zoom)},${Math.round((b.top - stage.top) / zoom)}` : `${name}:-`;
    }).join(' ');
    const line = `layout mini ${document.body.classList.contains('mini') ? 1 : 0} zoom ${zoom.toFixed(4)}` +
      ` box ${r(left)},${r(top)},${r(right - left)},${r(bottom - top)}` +
      ` eq ${eq ? `${r(eq.left)},${r(eq.top)}` : '-'} eqbar ${bar ? `${Math.round(bar.left + bar.width / 3)},${Math.round(bar.top + bar.height / 2)}` : '-'}` +
      ` pos ${pos} x ${x && x.width ? `${Math.round(x.left + x.width / 2)},${Math.round(x.top + x.height / 2)}` : '-'}`;
    if (line !== last) log(line);
    last = line;
  };
  addEventListener('load', () => setInterval(report, 200));
})();
JS

fail() {
  echo "FAIL: $1"
  [[ -z "${main:-}" ]] || echo "window: $(size_of "$main")"
  show_output; exit 1
}
main_window() {
  local w
  for w in $(xdotool search --onlyvisible --name '^VELMO Media Player$'); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    ((WIDTH > 200)) && { echo "$w"; return; }
  done
}
# The last "layout" line, and one field of it.
layout_line() { grep -E '\[probe\] layout ' "$(log_file)" | tail -1; }
field() { layout_line | sed -E "s/.* $1 ([^ ]+).*/\1/"; }
positions() { layout_line | sed -E 's/.* pos (.*) x .*/\1/'; }
size_of() { xwininfo -id "$1" | sed -nE 's/^ *(Width|Height): *([0-9]+)/\2/p' | tr '\n' ' '; }
# Waits until the probe's line has not changed for a second: the layout has settled.
settle() { wait_stable layout_line 10 1 "the layout did not settle"; }
shoot() {
  eval "$(xdotool getwindowgeometry --shell "$main")"
  import -silent -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"
  echo "screenshot: $1"
}
# Whether the window's size is within $3 pixels of $1 x $2: the page rounds
# the box up to whole page pixels, each $3 - 0.5 window pixels.
sized() {
  local w h
  read -r w h <<<"$(size_of "$main")"
  awk -v w="$w" -v h="$h" -v ew="$1" -v eh="$2" -v t="$3" 'BEGIN { exit !((w - ew) ^ 2 <= t * t && (h - eh) ^ 2 <= t * t) }'
}

start_velmo "$velmo"
wait_for_log 'main window shown' 30
wait_for_log '\[probe\] layout mini 0 zoom 2.0000' 30
settle
main="$(main_window)"
[[ -n "$main" ]] || fail "no main window"
activate_window "$main" || true
shoot "$shots/layout_full.png"

# Down and right, away from every edge the player snaps windows to and
# inside the stage: the saved layout stands at the stage's left edge.
echo "-- in Double, dragging the equalizer's title bar by 100 px moves it 100 px"
read -r ex ey <<<"$(field eq | tr ',' ' ')"
read -r bx by <<<"$(field eqbar | tr ',' ' ')"
eval "$(xdotool getwindowgeometry --shell "$main")"
drag_by $((X + bx)) $((Y + by)) 100 100 '[[ "$(field eq)" != "$ex,$ey" ]]'
settle
echo "equalizer from $ex,$ey to $(field eq)"
read -r ex2 ey2 <<<"$(field eq | tr ',' ' ')"
awk -v a="$ex" -v b="$ex2" -v c="$ey" -v d="$ey2" 'BEGIN { exit !((b - a - 100) ^ 2 <= 1 && (d - c - 100) ^ 2 <= 1) }' ||
  fail "the equalizer moved from $ex,$ey to $ex2,$ey2"
full_positions="$(positions)"

echo "-- Alt+M shrinks the window to the player's box and the strip"
xdotool key alt+m
wait_for_log '\[probe\] layout mini 1 ' 10
settle
read -r _ _ bw bh <<<"$(field box | tr ',' ' ')"
wait_until "sized $(awk -v w="$bw" -v h="$bh" 'BEGIN { printf "%d %d", w + 0.5, h + 14.5 }') 1" 5
echo "mini window $(size_of "$main")for a box of $bw x $bh"
shoot "$shots/layout_mini.png"

echo "-- Alt+M again puts every window back"
xdotool key alt+m
wait_for_log '\[probe\] layout mini 0 ' 10
settle
[[ "$(positions)" == "$full_positions" ]] || fail "back to $(positions), not $full_positions"

echo "-- Alt+M, then the strip's X ends the program in mini mode"
xdotool key alt+m
wait_until '[[ "$(field mini)" == 1 && "$(field x)" != - ]]' 10
settle
read -r qx qy <<<"$(field x | tr ',' ' ')"
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + qx)) $((Y + qy)) click 1
wait_for_exit 15
((VELMO_EXIT == 0)) || fail "exit code $VELMO_EXIT"
node -e '
  const fs = require("fs");
  const s = JSON.parse(fs.readFileSync(process.argv[1], "utf8"));
  if (s.mini !== true || !s.fullPos) { console.error("FAIL: mini mode was not saved"); process.exit(1); }
  Object.assign(s, { textSize: 1.5, size: 1 });
  fs.writeFileSync(process.argv[1], JSON.stringify(s));
' "$settings"

echo "-- started again at text size 150 % in Sharp: mini mode at 1.5 times the box"
rm -f "$(log_file)"
start_velmo "$velmo"
wait_for_log 'main window shown' 30
wait_for_log '\[probe\] layout mini 1 ' 30
settle
main="$(main_window)"
read -r _ _ bw bh <<<"$(field box | tr ',' ' ')"
wait_until "sized $(awk -v w="$bw" -v h="$bh" 'BEGIN { printf "%d %d", 1.5 * w + 0.5, 1.5 * (h + 14) + 0.5 }') 2" 10
echo "mini window $(size_of "$main")for a box of $bw x $bh at text size 1.5"

echo "-- Alt+M gives back the positions from before the first Alt+M, at the zoom 1 / 1.5"
activate_window "$main" || true
xdotool key alt+m
wait_for_log '\[probe\] layout mini 0 zoom 0.6667 ' 10
# On a busy machine the windows may still be on their way after a quiet second.
wait_until '[[ "$(positions)" == "$full_positions" ]]' 10
echo "PASS"
