#!/usr/bin/env bash
# The visuals show the preset's picture while nothing plays, never a black
# canvas: on a first start with a restored song not yet played, the visuals
# window of the first start's layout lights up; with the song paused, VISUALS
# shows the presets full screen lit; and the visuals window closed and opened
# again while paused lights up again. Each wait logs how long the picture
# took.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager

tone_songs "$DATA_HOME/music" 300 one
first_start_settings '{"size":-1}' "$DATA_HOME/music/one song.wav"

# Logs "<step> lit <pixels> after <ms> while <status>" once the canvas of
# each step holds bright pixels, read through a 2D copy (the presets' canvas
# shows pictures a worker draws).
use_probe "$(cat "$(dirname "$0")/probes/wait.js" "$(dirname "$0")/probes/gl-programs.js" "$(dirname "$0")/probes/lit.js")" <<'JS'
(() => {
  if (!probeOnMainPage) return;
  globalThis.__vel_test_reach_page = true;
  const log = probeLog;
  // Pictures the visuals worker answered, for the report of a black canvas.
  let pictures = 0;
  probeOnWorkerFrames('', { picture: () => { pictures++; } });
  const lit = probeLitPixels;
  const window_canvas = () => document.querySelector('#webamp .gen-window canvas:not(.code-rain)');
  const desktop_canvas = () => document.querySelector('body > .webamp-desktop canvas');
  const click = async (selector) => (await probeWaitFor(() => document.querySelector(selector), 60000, selector)).click();

  addEventListener('load', async () => {
    const { webamp } = await probeWaitFor(() => globalThis.__vel_test_page, 60000, 'the player');
    const store = webamp.store;
    const status = () => store.getState().media.status;
    const lit_in = async (step, find, from = performance.now()) => {
      const canvas = await probeWaitFor(() => {
        const c = find();
        return c && c.width > 0 && lit(c) > 0 ? c : null;
      }, 90000, `lit pixels: ${step}`);
      log(`${step} lit ${lit(canvas)} after ${Math.round(performance.now() - from)} ms while ${status()}`);
    };
    try {
      await lit_in('first start', window_canvas, 0);

      await click('#webamp #main-window #play');
      await probeWaitFor(() => status() === 'PLAYING', 60000, 'playing');
      await click('#webamp #main-window #pause');
      await probeWaitFor(() => status() === 'PAUSED', 60000, 'paused');
      const pressed = performance.now();
      await click('#bar button.vis');
      await lit_in('full screen', desktop_canvas, pressed);

      // A key ends the visuals once their first moments are past.
      await probeWaitFor(() => {
        dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
        return !document.body.classList.contains('saver');
      }, 60000, 'the full-screen visuals ended');
      store.dispatch({ type: 'TOGGLE_WINDOW', windowId: 'milkdrop' });
      await probeWaitFor(() => !window_canvas(), 60000, 'the visuals window closed');
      const opened = performance.now();
      store.dispatch({ type: 'TOGGLE_WINDOW', windowId: 'milkdrop' });
      await lit_in('reopened', window_canvas, opened);
    } catch (e) {
      log(`failed: ${e.message} (${pictures} pictures from the visuals worker, ${status()})`);
    }
  });
})();
JS

start_velmo "$velmo"
wait_for_log 'main window shown' 30

for step in 'first start' 'full screen' 'reopened'; do
  wait_until "log_has '\[probe\] ($step lit|failed)'" 100
  line="$(grep -oE "\[probe\] ($step lit .*|failed.*)" "$(log_file)" | head -1)"
  [[ "$line" == "[probe] $step lit "* ]] || fail "$step: ${line#\[probe\] }"
  echo "$line"
done
grep -qE '\[probe\] first start lit .* while STOPPED' "$(log_file)" || fail "the first start's picture came only with a song playing"
grep -qE '\[probe\] full screen lit .* while PAUSED' "$(log_file)" || fail "the full-screen picture came only with a song playing"
grep -qE '\[probe\] reopened lit .* while PAUSED' "$(log_file)" || fail "the reopened window's picture came only with a song playing"
echo "PASS: the visuals show a picture while nothing plays"
