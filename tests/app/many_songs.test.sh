#!/usr/bin/env bash
# A music folder of 20,000 songs in 1,000 folders handed to the running
# player by a second start with "--enqueue": every song joins the playlist,
# and while they go in the page is never held for long, so a click is
# answered within a second.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

songs=20000
tone_songs "$DATA_HOME" 0.05 Tiny
python3 - "$DATA_HOME/Tiny song.wav" "$DATA_HOME/music" "$songs" <<'PY'
import os, sys
song, music, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
for i in range(n):
    folder = os.path.join(music, f"Album {i // 20:04d}")
    os.makedirs(folder, exist_ok=True)
    os.link(song, os.path.join(folder, f"{i % 20:02d} Song {i}.wav"))
PY
mkdir -p "$XDG_DATA_HOME/com.velmo.player"
printf '{"v":4,"libSource":"dv","size":-1,"layout":%s}' "$QUIET_LAYOUT" >"$XDG_DATA_HOME/com.velmo.player/settings.json"

# From the first song in the playlist until all are in: the longest the page
# was held (a timer asking every 50 ms, less those 50 ms), then the count and
# the last song's file name.
use_probe "$(cat "$(dirname "$0")/probes/wait.js")" "const wanted = $songs;" <<'JS'
(() => {
  if (!probeOnMainPage) return;
  const log = probeLogAs('main');
  window.__vel_test_reach_page = true;
  addEventListener('load', async () => {
    const { webamp } = await probeWaitFor(() => window.__vel_test_page, 120000, 'the page');
    const { store } = webamp;
    const count = () => store.getState().playlist.trackOrder.length;
    log('measuring');
    let held = 0;
    let beats = 0;
    let tick = performance.now();
    const beat = setInterval(() => {
      beats++;
      const now = performance.now();
      if (count() > 0) held = Math.max(held, now - tick - 50);
      tick = now;
    }, 50);
    await probeWaitFor(() => count() >= wanted, 300000, 'every song');
    // The beats after the last songs went in measure the hold they made.
    const beats_then = beats;
    await probeWaitFor(() => beats >= beats_then + 2, 60000, 'beats after the last songs');
    clearInterval(beat);
    const { playlist, tracks } = store.getState();
    const last = decodeURIComponent(tracks[playlist.trackOrder.at(-1)].url).split('/').pop();
    log(`added ${count()} songs, the last ${last}, longest hold ${Math.round(held)} ms`);
  });
})();
JS

start_velmo "$velmo"
wait_for_log 'main window shown' 60
wait_for_log '\[probe:main\] measuring' 60
rc=0
timeout 60 "$velmo" --enqueue "$DATA_HOME/music" || rc=$?
((rc == 0)) || fail "the second start ended with $rc"
wait_for_log '\[probe:main\] added [0-9]+ songs' 300
line="$(grep -Eo '\[probe:main\] added .*' "$(log_file)" | tail -1)"
echo "$line"
[[ "$line" =~ added\ ([0-9]+)\ songs,\ the\ last\ (.*),\ longest\ hold\ ([0-9]+)\ ms ]] || fail "no figures in: $line"
((BASH_REMATCH[1] == songs)) || fail "the playlist holds ${BASH_REMATCH[1]} songs, not $songs"
[[ "${BASH_REMATCH[2]}" == "19 Song $((songs - 1)).wav" ]] || fail "the last song is ${BASH_REMATCH[2]}"
# A click waits for the page no longer than its longest hold: a second, with
# the wait scale's room for a loaded machine.
((BASH_REMATCH[3] < 1000 * WAIT_SCALE)) || fail "the page was held for ${BASH_REMATCH[3]} ms while the songs went in"
kill_velmo
echo "PASS"
