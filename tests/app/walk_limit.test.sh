#!/usr/bin/env bash
# A folder handed over with "--enqueue" that holds more songs than the walk
# takes (its limit lowered for the test) gives the first songs up to the
# limit, wherever they stand, and a notice saying how many were taken.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

export VELMO_TEST_COLLECT_LIMIT=30
tone_songs "$DATA_HOME" 0.05 Tiny
for album in A B; do
  mkdir -p "$DATA_HOME/music/$album"
  for i in $(seq -w 1 20); do ln "$DATA_HOME/Tiny song.wav" "$DATA_HOME/music/$album/$i.wav"; done
done
mkdir -p "$XDG_DATA_HOME/com.velmo.player"
printf '{"v":4,"libSource":"dv","size":-1,"layout":%s}' "$QUIET_LAYOUT" >"$XDG_DATA_HOME/com.velmo.player/settings.json"

# The notice, and once the songs are in, their count and the last of them.
use_probe "$(cat "$(dirname "$0")/probes/wait.js")" <<'JS'
(() => {
  if (!probeOnMainPage) return;
  const log = probeLogAs('main');
  window.__vel_test_reach_page = true;
  addEventListener('load', async () => {
    const { webamp } = await probeWaitFor(() => window.__vel_test_page, 60000, 'the page');
    const notice = await probeWaitFor(() => document.getElementById('vel-notice')?.textContent, 60000, 'a notice');
    const count = () => String(webamp.store.getState().playlist.trackOrder.length);
    await probeWaitFor(() => count() !== '0', 60000, 'songs');
    await probeWaitStable(count, 1000, 60000, 'the songs');
    const { playlist, tracks } = webamp.store.getState();
    const last = decodeURIComponent(tracks[playlist.trackOrder.at(-1)].url).split('/').slice(-2).join('/');
    log(`notice "${notice}" with ${playlist.trackOrder.length} songs, the last ${last}`);
  });
})();
JS

start_velmo "$velmo" --enqueue "$DATA_HOME/music"
wait_for_log 'main window shown' 60
wait_for_log '\[probe:main\] notice ' 60
line="$(grep -Eo '\[probe:main\] notice .*' "$(log_file)" | tail -1)"
[[ "$line" == '[probe:main] notice "Took only the first 30 songs - the folders hold more" with 30 songs, the last B/10.wav' ]] ||
  fail "not the cut songs and their notice: $line"
kill_velmo
echo "PASS"
