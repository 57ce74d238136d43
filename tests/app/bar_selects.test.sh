#!/usr/bin/env bash
# The top bar's selects in the running program: a click on LOOK's BACK select
# opens the list the page draws in the skin's colours, not the system's light
# list (a screenshot of the place under the select shows no white field);
# Down and Enter on the keyboard choose the next entry. The screenshot is kept
# beside the program under screenshots/bar_select_list.png.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager
shots="$(screenshots_folder)"

mkdir -p "$XDG_DATA_HOME/com.velmo.player"
printf '{"v":4,"libSource":"dv","size":-1,"backdrop":"off","layout":%s}' "$QUIET_LAYOUT" >"$XDG_DATA_HOME/com.velmo.player/settings.json"

# Logs the LOOK button's centre and, once LOOK is open, the BACK select's box
# ("points ..."); "list open" when the drawn list shows; "back VALUE" on
# every change of BACK.
use_probe <<'JS'
(() => {
  if (!['/', '/index.html'].includes(location.pathname)) return;
  const log = probeLog;
  const watch = () => {
    const bar = document.getElementById('bar');
    const look = bar && [...bar.querySelectorAll('.amenu')].find((m) => m.firstChild.textContent.startsWith('LOOK '));
    if (!look) return setTimeout(watch, 100);
    const back = [...look.querySelectorAll('.amenu-sel')].find((l) => l.textContent.startsWith('BACK')).querySelector('select');
    const box = (el) => { const r = el.getBoundingClientRect(); return [r.x, r.y, r.width, r.height].map(Math.round).join(','); };
    log(`points look ${box(look.firstChild)}`);
    new MutationObserver(() => {
      if (look.classList.contains('open')) log(`points back ${box(back)}`);
      if (document.querySelector('.vel-droplist')) log('list open');
    }).observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ['class'] });
    back.addEventListener('change', () => log(`back ${back.value}`));
  };
  addEventListener('DOMContentLoaded', watch);
})();
JS

start_velmo "$velmo"
wait_for_log 'main window shown' 30
wait_for_log '\[probe\] points look ' 30
focus_main_window

# The box x,y,w,h of control $1 from the probe's last line for it.
box_of() { grep -E "\[probe\] points $1 " "$(log_file)" | tail -1 | sed -E 's/.* ([0-9]+),([0-9]+),([0-9]+),([0-9]+)$/\1 \2 \3 \4/'; }
click_middle() {
  local x y w h; read -r x y w h <<<"$(box_of "$1")"
  eval "$(xdotool getwindowgeometry --shell "$main")"
  xdotool mousemove --sync $((X + x + w / 2)) $((Y + y + h / 2)) click 1
}

echo "-- a click on BACK opens the drawn list, in the skin's dark colours"
click_middle look
wait_for_log '\[probe\] points back ' 10
click_middle back
wait_for_log '\[probe\] list open' 10
read -r bx by bw bh <<<"$(box_of back)"
eval "$(xdotool getwindowgeometry --shell "$main")"
shot="$shots/bar_select_list.png"
# A system list would stand in this place within a moment of the click.
wait_until 'import -silent -window root -crop "${bw}x80+$((X + bx))+$((Y + by + bh + 2))" +repage "$shot"' 5
white="$(convert "$shot" -alpha off -fuzz 8% -fill black +opaque white -fill white -opaque white -format '%[fx:mean]' info:)"
echo "screenshot: $shot (white share $white)"
awk -v w="$white" 'BEGIN { exit !(w < 0.3) }' || fail "a light list stands under the select (white share $white)"

echo "-- Down and Enter choose the next entry"
xdotool key Down Return
wait_for_log '\[probe\] back aurora$' 10
echo "PASS"
