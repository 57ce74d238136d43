#!/usr/bin/env bash
# The top bar in the running program: dragging the logo moves the frameless
# window and a press without a move does not; a double click on the status
# line maximizes and restores it; GET SKINS hands the skin archive's address
# to the desktop; USER MANUAL opens the manual's window; the close button
# ends the program through "vel-close". A screenshot of the open LOOK menu is
# kept beside the program under screenshots/top_bar_look.png.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager
shots="$(screenshots_folder)"

mkdir -p "$XDG_DATA_HOME/com.velmo.player"
printf '{"v":4,"libSource":"dv","size":-1,"layout":%s}' "$QUIET_LAYOUT" >"$XDG_DATA_HOME/com.velmo.player/settings.json"

# Logs the centres of the bar's controls in page pixels ("bar ...", again
# after every resize) and of the items of each menu that opens ("open NAME
# ..."), items as TEXT@x,y joined by ";".
use_probe <<'JS'
(() => {
  if (!['/', '/index.html'].includes(location.pathname)) return;
  const vel = window.__vel;
  const log = probeLog;
  const centre = (el) => {
    const r = el.getBoundingClientRect();
    return `${Math.round(r.x + r.width / 2)},${Math.round(r.y + r.height / 2)}`;
  };
  vel.listen('vel-close', () => log('vel-close'));
  const watch = () => {
    const bar = document.getElementById('bar');
    if (!bar?.querySelector('.wctl')) return setTimeout(watch, 100);
    const menu = (name) => [...bar.querySelectorAll('.amenu')]
      .find((m) => m.querySelector('.amenu-btn').textContent.startsWith(`${name} `));
    const report = () => {
      const st = bar.querySelector('.st').getBoundingClientRect();
      log(`bar logo ${centre(bar.querySelector('.logo'))} st ${Math.round(st.x + 20)},${Math.round(st.y + st.height / 2)}` +
        ` look ${centre(menu('LOOK').firstChild)} help ${centre(menu('HELP').firstChild)}` +
        ` close ${centre([...bar.querySelectorAll('.wctl')].at(-1))}`);
    };
    report();
    addEventListener('resize', () => requestAnimationFrame(report));
    let shown = '';
    new MutationObserver(() => {
      const open = bar.querySelector('.amenu.open');
      const name = open ? open.firstChild.textContent.split(' ')[0] : '';
      if (name === shown) return;
      shown = name;
      if (open) log(`open ${name} ${[...open.querySelectorAll('.amenu-item')].map((b) => `${b.textContent}@${centre(b)}`).join(';')}`);
    }).observe(bar, { subtree: true, attributes: true, attributeFilter: ['class'] });
  };
  addEventListener('DOMContentLoaded', watch);
})();
JS

start_velmo "$velmo"
wait_for_log 'main window shown' 30
wait_for_log '\[probe\] bar logo ' 30

focus_main_window

# The page point of control $1 from the probe's last "bar" line.
point() { grep -E '\[probe\] bar ' "$(log_file)" | tail -1 | sed -E "s/.* $1 ([0-9]+),([0-9]+).*/\1 \2/"; }
# The page point of item $2 of menu $1, from the probe's line for that menu.
item_point() {
  grep -E "\[probe\] open $1 " "$(log_file)" | tail -1 | tr ';' '\n' | sed -nE "s/.*$2@([0-9]+),([0-9]+)$/\1 \2/p" | head -1
}
place() { xwininfo -id "$main" | sed -nE 's/^ *Absolute upper-left (X|Y): *(-?[0-9]+)/\2/p' | tr '\n' ' '; }
# Moves the pointer to page point ($1, $2) of the main window.
pointer_to() {
  eval "$(xdotool getwindowgeometry --shell "$main")"
  xdotool mousemove $((X + $1)) $((Y + $2))
}

echo "-- a press on the logo without a move leaves the window where it is"
start="$(place)"
read -r lx ly <<<"$(point logo)"
pointer_to "$lx" "$ly"
xdotool mousedown 1 mouseup 1
wait_stable place 5
[[ "$STABLE" == "$start" ]] || { echo "FAIL: a press moved the window: $start -> $STABLE"; exit 1; }

echo "-- LOOK > GET SKINS hands the archive's address to the desktop"
read -r kx ky <<<"$(point look)"
pointer_to "$kx" "$ky"; xdotool click 1
wait_for_log '\[probe\] open LOOK ' 10
eval "$(xdotool getwindowgeometry --shell "$main")"
import -silent -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$shots/top_bar_look.png"
echo "screenshot: $shots/top_bar_look.png"
read -r gx gy <<<"$(item_point LOOK 'GET SKINS')"
pointer_to "$gx" "$gy"; xdotool click 1
wait_until '[[ -s "$DATA_HOME/opened.txt" ]]' 10
grep -Eq '^https://[a-z0-9.-]+/' "$DATA_HOME/opened.txt" || { echo "FAIL: opened $(cat "$DATA_HOME/opened.txt")"; exit 1; }
# The program turns WebKit's unused renderer and device search and GDK's GL
# off for its own pages only: the browser it opens sees the environment the
# program was started with.
[[ "$(cat "$DATA_HOME/opened-env.txt")" == "${WEBKIT_DISABLE_DMABUF_RENDERER-unset} ${WEBKIT_WEB_RENDER_DEVICE_FILE-unset} ${GDK_GL-unset}" ]] ||
  { echo "FAIL: the opened program saw (renderer, device, GDK GL) $(cat "$DATA_HOME/opened-env.txt")"; exit 1; }

echo "-- dragging the logo moves the window"
eval "$(xdotool getwindowgeometry --shell "$main")"
drag_by $((X + lx)) $((Y + ly)) 120 80 '[[ "$(place)" != "$start" ]]'
wait_stable place 5
read -r x0 y0 <<<"$start"
read -r x1 y1 <<<"$STABLE"
((x1 - x0 >= 100 && y1 - y0 >= 60)) || { echo "FAIL: the drag moved the window from $start to $x1 $y1"; exit 1; }

echo "-- a double click on the status line maximizes, a second restores"
state() { xprop -id "$main" _NET_WM_STATE; }
read -r sx sy <<<"$(point st)"
pointer_to "$sx" "$sy"
xdotool click --repeat 2 --delay 80 1
wait_until '[[ "$(state)" == *_NET_WM_STATE_MAXIMIZED_VERT* && "$(state)" == *_NET_WM_STATE_MAXIMIZED_HORZ* ]]' 5
# The page lays its bar out again for the maximized size.
wait_stable 'point st' 5
read -r sx sy <<<"$STABLE"
pointer_to "$sx" "$sy"
xdotool click --repeat 2 --delay 80 1
wait_until '[[ "$(state)" != *MAXIMIZED* ]]' 5

echo "-- HELP > USER MANUAL opens the manual's window"
read -r hx hy <<<"$(point help)"
pointer_to "$hx" "$hy"; xdotool click 1
wait_for_log '\[probe\] open HELP ' 10
read -r ux uy <<<"$(item_point HELP 'USER MANUAL')"
pointer_to "$ux" "$uy"; xdotool click 1
wait_for_window "VELMO - User Manual" 15

echo "-- the close button ends the program through vel-close"
wmctrl -c "VELMO - User Manual"
activate_window "$main" || true
xdotool windowmove "$main" 0 0 || true
wait_stable place 5
read -r cx cy <<<"$(point close)"
pointer_to "$cx" "$cy"; xdotool click 1
wait_for_exit 15
grep -q '\[probe\] vel-close' "$(log_file)" || { echo "FAIL: no vel-close"; show_output; exit 1; }
((VELMO_EXIT == 0)) || { echo "FAIL: exit code $VELMO_EXIT"; exit 1; }
echo "PASS"
