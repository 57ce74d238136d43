#!/usr/bin/env bash
# Command-line files: the first start's files wait for the main page before
# any window exists; a second start hands its files and "--enqueue" folders,
# relative ones resolved where it was run, to the running instance and ends
# with exit code 0 without opening a window of its own.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

songs="$DATA_HOME/songs"
mkdir -p "$songs/elsewhere/album"
touch "$songs/first.mp3" "$songs/notes.txt" "$songs/elsewhere/rel.flac" "$songs/abs.ogg" \
  "$songs/elsewhere/album/1.mp3" "$songs/elsewhere/album/2.mp3"
# A folder holding a link to itself is walked once.
ln -s . "$songs/elsewhere/album/again"

# Asked at document start, before any page script of its own could ask.
# Then the playlist's file names, whenever they change: the page takes the
# files a second start hands over when the back end says so, with nothing
# playing and no timer of its own asking.
use_probe "$(cat "$(dirname "$0")/probes/wait.js")" <<'JS'
if (location.pathname === '/' || location.pathname === '/index.html') {
  window.__vel_test_reach_page = true;
  window.__vel.invoke('take_enqueued', {}).then((paths) =>
    probeLog(`first start ${JSON.stringify(paths)}`));
  addEventListener('load', async () => {
    await probeWaitFor(() => window.__vel_test_page, 60000, 'the page');
    const { webamp } = await window.__vel_test_page;
    let shown = null;
    const names = () => {
      const { playlist, tracks } = webamp.store.getState();
      return playlist.trackOrder.map((id) => decodeURIComponent(tracks[id].url).split('/').pop()).sort().join(' ');
    };
    const follow = () => {
      if (names() === shown) return;
      shown = names();
      probeLog(`playlist ${shown}`);
    };
    webamp.store.subscribe(follow);
    follow();
  });
}
JS

start_velmo "$velmo" "$songs/first.mp3" "$songs/notes.txt"
wait_for_window "VELMO Media Player" 20
wait_for_log "\[probe\] first start \[\"$songs/first.mp3\"\]" 20
# The page has started whole (its own start's files are taken by then).
wait_for_log '\[probe\] playlist' 60

# The program's own windows by id: the splash may still leave meanwhile, so
# what counts is that the second start adds none.
velmo_windows() { xwininfo -root -tree | { grep '"VELMO' || true; } | awk '{ print $1 }' | sort; }
windows_before="$(velmo_windows)"
rc=0
(cd "$songs/elsewhere" && timeout 30 "$velmo" --enqueue rel.flac album ../notes.txt "$songs/abs.ogg") || rc=$?
if [[ $rc -ne 0 ]]; then echo "FAIL: second start ended with $rc"; show_output; exit 1; fi
wait_for_log "a second start handed over 4 file\(s\)" 10
wait_for_log '\[probe\] playlist 1.mp3 2.mp3 abs.ogg rel.flac' 20
added="$(comm -13 <(echo "$windows_before") <(velmo_windows))"
[[ -z "$added" ]] || { echo "FAIL: the second start added windows $added"; xwininfo -root -tree | grep '"VELMO'; show_output; exit 1; }
kill -0 "$VELMO_PID" || { echo "FAIL: the first instance ended"; exit 1; }
cat "$(log_file)"; echo "PASS"
