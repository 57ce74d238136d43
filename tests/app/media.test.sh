#!/usr/bin/env bash
# Songs reach the real main page through the media server. Every page knows
# the server's base before its own scripts run. A song given on the command
# line is played by the player from its song_url address and seeks to 90 %;
# then an <audio> element of the page plays a generated song of each playable
# type from the server, seeks to 90 % and plays to the end, and a fetch from
# the page reads a byte range with its Content-Range. The token never reaches
# a log.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

songs="$DATA_HOME/songs with space & ü"
mkdir -p "$songs"
formats=(mp3:libmp3lame flac:flac ogg:libvorbis opus:libopus wav:pcm_s16le m4a:aac)
paths=()
for f in "${formats[@]}"; do
  ext="${f%%:*}" codec="${f#*:}"
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "sine=frequency=440:duration=6" -c:a "$codec" "$songs/tone #1.$ext"
  paths+=("$songs/tone #1.$ext")
done
paths_json="$(printf '%s\n' "${paths[@]}" | node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>console.log(JSON.stringify(s.trim().split("\n"))))')"

use_probe "$(cat "$(dirname "$0")/probes/media.js")" "const probeSongs = ${paths_json};" <<'JS'
(() => {
  const page = location.pathname === '/' || location.pathname === '/index.html' ? 'main' : location.pathname.slice(1);
  const base = window.__velMediaBase;
  const log = probeLogAs(page);
  log(`base ${typeof base === 'string' && /^http:\/\/127\.0\.0\.1:[0-9]+\/[0-9a-f]{32}$/.test(base) ? 'ok' : 'missing'}`);
  if (page !== 'main') return;

  const ext_of = (path) => path.slice(path.lastIndexOf('.') + 1);
  const asset = (path) => `${base}/asset/${encodeURIComponent(path)}`;
  // The player's own element, seen through play(): the command-line song
  // arrives as its song_url address; once it has played a little, seek to 90 %.
  let player_done;
  const player_finished = new Promise((resolve) => { player_done = resolve; });
  const watched = new WeakSet();
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function (...args) {
    const el = this;
    if (!watched.has(el)) {
      watched.add(el);
      let first = null;
      let sought = false;
      el.addEventListener('playing', () => {
        const song = probeSongs.find((p) => asset(p) === el.src);
        if (first === null) log(`player plays ${song ? ext_of(song) + ' from its song_url' : 'something else'}`);
        if (first === null) first = el.currentTime;
      });
      el.addEventListener('timeupdate', () => {
        if (first === null || sought || el.currentTime < first + 0.5) return;
        sought = true;
        el.currentTime = el.duration * 0.9;
        log(`player seeks to ${(el.currentTime / el.duration).toFixed(2)}`);
        probeWhen(el, 'seeked', 10000).then(() => log('player seeked'), (e) => log(`player seek failed: ${e.message}`)).finally(player_done);
      });
      el.addEventListener('error', () => { log(`player error ${el.error && el.error.code}`); player_done(); });
    }
    return play.apply(this, args);
  };

  const play_and_seek = (path) => probePlayAndSeek(asset(path), ext_of(path), log);

  async function ranged(path) {
    try {
      const res = await fetch(asset(path), { headers: { Range: 'bytes=0-3' } });
      const bytes = new Uint8Array(await res.arrayBuffer());
      log(`range ${res.status} ${res.headers.get('Content-Range')} ${String.fromCharCode(...bytes)}`);
    } catch (e) {
      log(`range failed: ${e.message}`);
    }
  }

  addEventListener('load', async () => {
    await Promise.race([player_finished, new Promise((r) => setTimeout(r, 30000 * probeWaitScale))]);
    HTMLMediaElement.prototype.play = play;
    await ranged(probeSongs.find((p) => p.endsWith('.flac')));
    for (const path of probeSongs) await play_and_seek(path);
    log('done');
  });
})();
JS

start_velmo "$velmo" "${paths[1]}"
wait_for_log '\[probe:main\] base ok' 20
wait_for_log '\[probe:splash.html\] base ok' 5
wait_for_log '\[probe:main\] player plays flac from its song_url' 30
wait_for_log '\[probe:main\] player seeks to 0\.90' 30
wait_for_log '\[probe:main\] player seeked' 10
wait_for_log '\[probe:main\] done' 120
log="$(log_file)"
status=0
grep -Eq '\[probe:main\] range 206 bytes 0-3/[0-9]+ fLaC' "$log" || { echo "FAIL: ranged fetch"; status=1; }
# A seek reads 1.00 when a busy machine played the rest before the seek was reported.
for f in "${formats[@]}"; do
  ext="${f%%:*}"
  grep -Eq "\[probe:main\] $ext played, duration 6\.0, seeked to (0\.89|0\.9[0-9]|1\.00), ended" "$log" || { echo "FAIL: $ext"; status=1; }
done
if grep -Eq '[0-9a-f]{32}' "$log" "$DATA_HOME/stdout.txt" "$DATA_HOME/stderr.txt"; then
  echo "FAIL: the media token reached a log"; status=1
fi
cat "$log"
((status == 0)) || { show_output; exit 1; }
echo "PASS"
