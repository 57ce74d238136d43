#!/usr/bin/env bash
# Lyrics against a fake lyrics service on loopback: a stored ".lrc" is read,
# a fetch saves "<song>.lrc" with CR LF line ends, and a scan over three
# songs finishes and writes both of its files.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

start_fake lyrics.mjs
export VELMO_TEST_LYRICS_BASE="http://127.0.0.1:$(head -1 "$DATA_HOME/fake.txt")"

make_audio="$(realpath "$(dirname "$0")/../fixtures/make-audio")"
songs="$DATA_HOME/songs"
mkdir -p "$songs"
for name in stored fetched one two; do "$make_audio" "$songs/$name.mp3" 0.5; done
printf '[00:01.00] kept\r\n' >"$songs/stored.lrc"

use_probe "const SONGS = $(node -e 'console.log(JSON.stringify(process.argv[1]))' "$songs");" <<'JS'
(() => {
  if (location.pathname !== '/' && location.pathname !== '/index.html') return;
  const vel = window.__vel;
  const log = probeLog;
  const outcome = probeOutcome;
  const run = async () => {
    await log(`get ${await outcome(vel.invoke('lyrics_get', { path: `${SONGS}/stored.mp3` }))}`);
    const fetch = { path: `${SONGS}/fetched.mp3`, artist: '', title: 'Fetched', album: '', dur: 0.5 };
    await log(`fetch ${await outcome(vel.invoke('lyrics_fetch', fetch))}`);
    const items = ['stored', 'one', 'two'].map((n) => ({ p: `${SONGS}/${n}.mp3`, t: n }));
    await log(`scan ${await outcome(vel.invoke('lyrics_scan_start', { items }))}`);
    for (;;) {
      const state = await vel.invoke('lyrics_scan_state', {});
      if (!state.running) {
        await log(`scan state ${JSON.stringify(state)}`);
        break;
      }
      await new Promise((r) => setTimeout(r, 100));
    }
  };
  addEventListener('load', run);
})();
JS

start_velmo "$velmo"
wait_for_log "VELMO_TEST_LYRICS_BASE: lyrics are looked up at $VELMO_TEST_LYRICS_BASE" 20
wait_for_log "\\[probe\\] get ok \\{\"text\":\"\\[00:01\\.00\\] kept\\\\r\\\\n\",\"synced\":true,\"src\":\"lrc\",\"file\":\"$songs/stored\\.lrc\"\\}" 20
wait_for_log "\\[probe\\] fetch ok \\{\"text\":\"\\[00:01\\.00\\] Fetched one\\\\n\\[00:02\\.00\\] two\",\"synced\":true,\"src\":\"lrclib\",\"file\":\"$songs/fetched\\.lrc\"\\}" 20
wait_for_log '\[probe\] scan ok null' 10
wait_for_log '\[probe\] scan state \{"running":false,"total":3,"done":3,"had":1,"found":2,"missed":0,"failed":0,"current":"","msg":"Done: 2 found and saved, 1 already had lyrics, 0 not on the site"\}' 30

[[ "$(cat "$songs/fetched.lrc")" == $'[00:01.00] Fetched one\r\n[00:02.00] two' ]] ||
  { echo "FAIL: fetched.lrc holds"; od -c "$songs/fetched.lrc"; exit 1; }
data="$XDG_DATA_HOME/com.velmo.player"
[[ -s "$songs/one.lrc" && -s "$songs/two.lrc" ]] || { echo "FAIL: the scan saved no lyrics"; exit 1; }
node -e '
  const fs = require("fs");
  const done = JSON.parse(fs.readFileSync(process.argv[1] + "/lyrics-scan-done.json", "utf8"));
  const misses = JSON.parse(fs.readFileSync(process.argv[1] + "/lyrics-misses.json", "utf8"));
  if (done.length !== 3 || Object.keys(misses).length !== 0) { console.log("FAIL: scan files", done, misses); process.exit(1); }
' "$data"
kill_velmo
echo "PASS"
