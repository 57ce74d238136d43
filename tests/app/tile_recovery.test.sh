#!/usr/bin/env bash
# On software drawing a preset whose frame would take minutes never leaves
# the visuals dead. At the first start's layout with a song playing, every
# preset is the one-tile stand-in of tile_preset.test.sh: within 10 s (times
# the wait scale) of the visuals giving it up (Code Rain standing in, or the
# worker ended), the visuals window shows a moving picture (Code Rain
# standing in, or a preset's pictures), and a notice says why.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager

tone_songs "$DATA_HOME/music" 600 one
first_start_settings '{"size":-1}' "$DATA_HOME/music/one song.wav"

# Logs "given up" when the visuals give the stand-in up (Code Rain standing
# in, or the worker ended), then "moving (...)" once the window shows Code
# Rain or pictures of a real preset.
use_probe "$(cat "$(dirname "$0")/probes/wait.js" "$(dirname "$0")/probes/gl-programs.js" "$(dirname "$0")/probes/tile-stand-in.js")" <<'JS'
(() => {
  if (!probeOnMainPage) return;
  globalThis.__vel_test_reach_page = true;
  const log = probeLog;
  const MARK = probeTileMark;
  let real_pictures = 0;
  const set_stand_in = (presets) => {
    for (const { preset } of presets) if (preset && typeof preset === 'object') Object.assign(preset, probeTileStandIn);
  };
  // The stand-in is given up once, after it began drawing (its cost probed
  // or its first frame), Code Rain stands in for the presets or the worker
  // is ended.
  let marked_drawing = false;
  let ended = 0;
  probeOnWorkerFrames(MARK, {
    drawing: () => { marked_drawing = true; },
    picture: (marked) => { if (!marked) real_pictures++; },
  });
  const base = Object.getPrototypeOf(Worker.prototype);
  const end = base.terminate;
  base.terminate = function () {
    if (marked_drawing) ended++;
    return end.call(this);
  };
  const given_up = () => marked_drawing && (!!rain() || ended > 0);
  const rain = () => document.querySelector('#webamp .gen-window canvas.code-rain');

  addEventListener('load', async () => {
    const { webamp } = await probeWaitFor(() => globalThis.__vel_test_page, 60000, 'the player');
    const store = webamp.store;
    const presets = () => store.getState().milkdrop.presets;
    set_stand_in(presets());
    store.subscribe(() => set_stand_in(presets()));
    (await probeWaitFor(() => document.querySelector('#webamp #main-window #play'), 60000, 'the play button')).click();
    try {
      await probeWaitFor(given_up, 300000, 'the stand-in given up');
      log('given up');
      const seen = real_pictures;
      await probeWaitFor(() => rain() || real_pictures > seen + 3, 10000, 'a moving picture');
      log(`moving (${rain() ? 'code rain' : 'a preset'})`);
    } catch (e) {
      log(`failed: ${e.message}`);
    }
  });
})();
JS

start_velmo "$velmo"
wait_for_log 'main window shown' 30

wait_until "log_has '\[probe\] (moving|failed)'" 400
line="$(grep -oE '\[probe\] (moving.*|failed.*)' "$(log_file)" | head -1)"
[[ "$line" == "[probe] moving"* ]] || fail "${line#\[probe\] }"
grep -qE 'visuals: Code Rain stands in for the presets: ' "$(log_file)" || fail "the log does not say why the stand-in was given up"
echo "PASS: the stand-in given up, then a ${line#\[probe\] moving }"
