#!/usr/bin/env bash
# On software drawing the presets draw in a hidden page with a web process of
# its own. A first one that never tells it can draw (as one starting on a
# loaded machine) is not taken for one that cannot: Code Rain stands in and
# the next one draws the presets. Visuals that ask for no frame for a minute
# (here: their window closed while a song plays) end that process, and it
# starts again when they draw: the window opened again shows the presets'
# pictures anew.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager

tone_songs "$DATA_HOME/music" 600 one
first_start_settings '{"size":-1}' "$DATA_HOME/music/one song.wav"

# The first hidden page's answer never reaches the player. Logs "drawing"
# once pictures come with the song playing, "closed" when the
# visuals window is closed, then, once the log tells the hidden page ended,
# "drawing again" when the window opened again has its pictures.
use_probe "$(cat "$(dirname "$0")/probes/wait.js" "$(dirname "$0")/probes/gl-programs.js")" <<'JS'
(() => {
  if (!probeOnMainPage) return;
  globalThis.__vel_test_reach_page = true;
  const log = probeLog;
  let first = true;
  globalThis.BroadcastChannel = class extends globalThis.BroadcastChannel {
    constructor(...args) {
      super(...args);
      this.probeMuted = first;
      first = false;
    }

    set onmessage(f) {
      super.onmessage = f && this.probeMuted ? (event) => event.data?.type !== 'can-draw' && f(event) : f;
    }

    get onmessage() {
      return super.onmessage;
    }
  };
  let pictures = 0;
  probeOnWorkerFrames('', { picture: () => { pictures++; } });
  const window_canvas = () => document.querySelector('#webamp .gen-window canvas:not(.code-rain)');
  const pictures_come = async (what) => {
    const from = pictures;
    await probeWaitFor(() => pictures >= from + 5, 90000, what);
  };
  const log_says = (text) => async () => {
    await new Promise((r) => setTimeout(r, 500));
    return (await window.__vel.invoke('diag_read')).includes(text);
  };

  addEventListener('load', async () => {
    const { webamp } = await probeWaitFor(() => globalThis.__vel_test_page, 60000, 'the player');
    const store = webamp.store;
    try {
      (await probeWaitFor(() => document.querySelector('#webamp #main-window #play'), 60000, 'the play button')).click();
      await probeWaitFor(() => store.getState().media.status === 'PLAYING', 60000, 'playing');
      await pictures_come('pictures while playing');
      log('drawing');
      store.dispatch({ type: 'TOGGLE_WINDOW', windowId: 'milkdrop' });
      await probeWaitFor(() => !window_canvas(), 60000, 'the visuals window closed');
      log('closed');
      await probeWaitFor(log_says('visuals: the visuals rest'), 120000, 'the visuals at rest');
      store.dispatch({ type: 'TOGGLE_WINDOW', windowId: 'milkdrop' });
      await pictures_come('pictures in the window opened again');
      log('drawing again');
    } catch (e) {
      log(`failed: ${e.message}`);
    }
  });
})();
JS

web_processes() { pgrep -P "$VELMO_PID" -f WebKitWebProcess | paste -sd ' '; }
# Whether one of the processes $@ has ended.
one_ended() { local pid; for pid; do kill -0 "$pid" 2>/dev/null || return 0; done; return 1; }

start_velmo "$velmo"
wait_for_log 'main window shown' 30
wait_until "log_has '\[probe\] (drawing|failed)'" 120
log_has '\[probe\] drawing' || fail "no pictures while playing"
log_has 'Code Rain stands in for the presets: the visuals are still starting' || fail "nothing stood in for the silent first page"
((started = $(grep -c 'visuals host: started' "$(log_file)"))) && ((started >= 2)) || fail "the presets do not draw in a second hidden page"
drawing="$(web_processes)"
wait_for_log '\[probe\] (closed|failed)' 60
# A minute without a frame asked for, and the wait scale's room.
wait_until "log_has 'visuals: the visuals rest|\[probe\] failed'" 100
log_has 'visuals: the visuals rest' || fail "$(grep -oE '\[probe\] failed.*' "$(log_file)")"
wait_until "one_ended $drawing" 20 "the hidden page's process outlived its end"
wait_until "log_has '\[probe\] (drawing again|failed)'" 120
log_has '\[probe\] drawing again' || fail "$(grep -oE '\[probe\] failed.*' "$(log_file)")"
(($(grep -c 'visuals host: started' "$(log_file)") == started + 1)) || fail "the hidden page did not start again"
echo "PASS: a silent hidden visuals page is tried again; it rests with the visuals and starts again with them"
