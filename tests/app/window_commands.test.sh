#!/usr/bin/env bash
# The page's window commands act on the real windows: mini mode shrinks
# "main" and gives back its size, place and maximized state; the lyrics
# window opens once and is shown again; full screen is reported. Then the
# frameless "main" is dragged by the page and resized by its edge band, which
# goes away while the window covers the work area.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager

use_probe "$(cat "$(dirname "$0")/probes/wait.js")" <<'JS'
(() => {
  if (!['/', '/index.html'].includes(location.pathname)) return;
  const vel = window.__vel;
  const log = probeLog;
  const place = () => `${innerWidth}x${innerHeight} at ${screenX},${screenY}`;
  // The page's size and place once they have held for a second (the window
  // manager is done).
  const settled = () => probeWaitStable(place, 1000, 20000, 'a settled window');
  // Runs a command, lets the window settle, and logs the answer and the page size.
  const step = async (name, cmd, args = {}) => {
    let answer;
    try { answer = JSON.stringify(await vel.invoke(cmd, args)); } catch (e) { answer = `rejected ${e}`; }
    await settled();
    await log(`${name} ${answer} ${place()}`);
  };
  // A press on the top strip that moves 4 pixels starts the desktop's drag.
  let pressed = null;
  addEventListener('mousedown', (e) => { if (e.clientY < 40) pressed = [e.screenX, e.screenY]; }, true);
  addEventListener('mouseup', () => { pressed = null; }, true);
  addEventListener('mousemove', (e) => {
    if (pressed && Math.abs(e.screenX - pressed[0]) + Math.abs(e.screenY - pressed[1]) >= 4) {
      pressed = null;
      vel.invoke('start_drag', {});
    }
  }, true);
  addEventListener('load', async () => {
    await step('ready', 'app_ready');
    await step('mini', 'set_mini', { on: true, width: 275, height: 130 });
    await step('mini-resized', 'set_mini', { on: true, width: 400, height: 150 });
    await step('mini-off', 'set_mini', { on: false, width: 0, height: 0 });
    await step('maximized', 'toggle_max');
    await step('mini-from-max', 'set_mini', { on: true, width: 275, height: 130 });
    await step('mini-off-to-max', 'set_mini', { on: false, width: 0, height: 0 });
    await step('restored', 'toggle_max');
    await step('fullscreen-before', 'is_fullscreen');
    await step('fullscreen-on', 'set_fullscreen', { on: true });
    await step('fullscreen-after', 'is_fullscreen');
    await step('fullscreen-off', 'set_fullscreen', { on: false });
    await step('lyrics', 'lyrics_popout');
    await step('lyrics-again', 'lyrics_popout');
    await log('done');
  });
})();
JS
start_velmo "$velmo"
wait_for_log '\[probe\] done' 60

expect_step() { grep -Eq "\[probe\] $1 at " "$(log_file)" || { echo "FAIL: expected '$1'"; show_output; exit 1; }; }
place_after() { grep -E "\[probe\] $1 " "$(log_file)" | sed 's/.* at //'; }
expect_step 'ready null 1280x760'
expect_step 'mini null 275x130'
expect_step 'mini-resized null 400x150'
expect_step 'mini-off null 1280x760'
expect_step 'maximized null 1600x1000'
expect_step 'mini-from-max null 275x130'
expect_step 'mini-off-to-max null 1600x1000'
expect_step 'restored null 1280x760'
expect_step 'fullscreen-before false 1280x760'
expect_step 'fullscreen-after true 1600x1000'
expect_step 'fullscreen-off null 1280x760'
expect_step 'lyrics-again null 1280x760'
# Leaving mini mode gives back the place too, also after a round through maximized.
[[ "$(place_after mini-off)" == "$(place_after ready)" && "$(place_after restored)" == "$(place_after ready)" ]] ||
  { echo "FAIL: the place was not given back"; show_output; exit 1; }
lyrics="$(wmctrl -l | grep -c ' Lyrics$' || true)"
[[ "$lyrics" == 1 ]] || { echo "FAIL: $lyrics lyrics windows"; wmctrl -l; exit 1; }

main="$(xdotool search --name '^VELMO Media Player$' | head -1)"
activate_window "$main" || fail "main did not take the focus"
geometry() { xdotool getwindowgeometry --shell "$main" | grep -E '^(X|Y|WIDTH|HEIGHT)=' | tr '\n' ' '; }
# Presses at ($1, $2) inside "main", moves by ($3, $4), releases once the
# geometry changed (or at once when $5 is "still") and waits until it settled.
press_and_move() {
  local from; from="$(geometry)"
  eval "$(xdotool getwindowgeometry --shell "$main")"
  if [[ "${5:-}" == still ]]; then
    drag_by $((X + $1)) $((Y + $2)) "$3" "$4"
  else
    drag_by $((X + $1)) $((Y + $2)) "$3" "$4" '[[ "$(geometry)" != "$from" ]]'
  fi
  wait_stable geometry 10
}

before="$(geometry)"
press_and_move 600 10 150 80
eval "$(xdotool getwindowgeometry --shell "$main")"
[[ "$(geometry)" != "$before" && "$WIDTH" == 1280 ]] || { echo "FAIL: drag: $before -> $(geometry)"; exit 1; }

press_and_move 2 300 100 0
eval "$(xdotool getwindowgeometry --shell "$main")"
((WIDTH < 1250)) || { echo "FAIL: the left edge did not resize: $(geometry)"; exit 1; }

# Covering the work area (all but a 20-pixel strip) takes the edges away,
# 150 ms after the size settles; nothing outside shows it, so the press comes
# once the size has been still for a second.
xdotool windowmove "$main" 0 0 windowsize "$main" 1580 1000
wait_until '[[ "$(geometry)" == *"WIDTH=1580 HEIGHT=1000"* ]]' 10
wait_stable geometry 10
press_and_move 2 300 100 0 still
eval "$(xdotool getwindowgeometry --shell "$main")"
((WIDTH == 1580)) || { echo "FAIL: a window covering the work area was resized: $(geometry)"; exit 1; }
xdotool windowsize "$main" 900 600
wait_until '[[ "$(geometry)" == *"WIDTH=900 HEIGHT=600"* ]]' 10
wait_stable geometry 10
press_and_move 2 300 100 0
eval "$(xdotool getwindowgeometry --shell "$main")"
((WIDTH < 870)) || { echo "FAIL: the edges did not come back: $(geometry)"; exit 1; }
echo "PASS"
