#!/usr/bin/env bash
# Odd paths and files from the page leave songs alone and never hold the
# window: a lyrics save whose path hides a NUL is refused with the song
# unchanged, a lyrics file that is a FIFO answers at once with no lyrics,
# and the window still answers afterwards.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

make_audio="$(realpath "$(dirname "$0")/../fixtures/make-audio")"
songs="$DATA_HOME/songs"
mkdir -p "$songs"
"$make_audio" "$songs/song.mp3" 0.5
"$make_audio" "$songs/piped.mp3" 0.5
mkfifo "$songs/piped.lrc"
before="$(sha256sum <"$songs/song.mp3")"

use_probe "const SONGS = $(node -e 'console.log(JSON.stringify(process.argv[1]))' "$songs");" <<'JS'
(() => {
  if (location.pathname !== '/' && location.pathname !== '/index.html') return;
  const vel = window.__vel;
  const log = probeLog;
  const outcome = probeOutcome;
  const run = async () => {
    const hidden = `${SONGS}/song.mp3\u0000.x`;
    await log(`save ${await outcome(vel.invoke('lyrics_save', { path: hidden, text: 'words' }))}`);
    await log(`fifo ${await outcome(vel.invoke('lyrics_get', { path: `${SONGS}/piped.mp3` }))}`);
    await log(`after ${await outcome(vel.invoke('lyrics_get', { path: '' }))}`);
  };
  addEventListener('load', run);
})();
JS

start_velmo "$velmo"
wait_for_log '\[probe\] save err Couldn.t save next to the song \(Invalid path\)' 30
wait_for_log '\[probe\] fifo ok \{"text":"","synced":false,"src":"","file":""\}' 10
wait_for_log '\[probe\] after ok \{"text":"","synced":false,"src":"","file":""\}' 10

[[ "$(sha256sum <"$songs/song.mp3")" == "$before" ]] || fail "song.mp3 changed"
[[ -p "$songs/piped.lrc" ]] || fail "the FIFO was replaced"
leftovers="$(find "$songs" -newer "$songs/piped.lrc" ! -type d)"
[[ -z "$leftovers" ]] || fail "files appeared beside the songs: $leftovers"
kill_velmo
echo "PASS"
