#!/usr/bin/env bash
# Server songs and covers through the media server's "/s" and "/c" routes,
# joined to a fake server on loopback (net.json written before the start): a
# page plays and seeks a song of each playable type that exists only on the
# server, fetches a server cover and a local song's embedded cover, finds the
# cached song known to `exists` with its tags read from the copy, and sets
# the cache limit, which is bounded to 256. Each song is downloaded once.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

fixtures="$(dirname "$0")/../fixtures"
server_songs="$DATA_HOME/server songs"
local_songs="$DATA_HOME/local"
mkdir -p "$server_songs" "$local_songs"
formats=(mp3:libmp3lame flac:flac ogg:libvorbis opus:libopus wav:pcm_s16le m4a:aac)
for f in "${formats[@]}"; do
  ext="${f%%:*}" codec="${f#*:}"
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "sine=frequency=440:duration=6" -c:a "$codec" "$server_songs/tone.$ext"
done
"$fixtures/make-audio" "$server_songs/covered.mp3" 1 "title=Server Title"
printf 'GIF89a-server-cover' >"$DATA_HOME/server-cover.gif"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "color=c=red:s=8x8" -frames:v 1 "$DATA_HOME/embedded.png"
"$fixtures/make-audio" "$local_songs/local.mp3" 1 --cover="$DATA_HOME/embedded.png"

token="tok-$RANDOM"
start_fake_music_server --name "Den" --token "$token" --songs "$server_songs" --cover "$DATA_HOME/server-cover.gif"
export VELMO_TEST_NET="127.0.0.1:$FAKE_UDP"
http_port="$FAKE_HTTP"

data="$XDG_DATA_HOME/com.velmo.player"
mkdir -p "$data"
cat >"$data/net.json" <<JSON
{"mode":"server","parent":{"ip":"127.0.0.2","port":$http_port,"name":"Den","token":"$token"},"cache_mb":1024,"my_id":"0123456789abcdef"}
JSON
# The visuals stay closed: on the test display's software renderer they hold the page.
printf '{"v":4,"layout":%s}' "$QUIET_LAYOUT" >"$data/settings.json"

use_probe "$(cat "$(dirname "$0")/probes/media.js")" "const probeLocal = $(node -e 'console.log(JSON.stringify(process.argv[1]))' "$local_songs/local.mp3");" <<'JS'
(() => {
  if (location.pathname !== '/' && location.pathname !== '/index.html') return;
  const base = window.__velMediaBase;
  const vel = window.__vel;
  const log = probeLog;
  const on_server = (name) => `S:\\Shared\\${name}`;
  const play_and_seek = (ext) =>
    probePlayAndSeek(`${base}/s?p=${encodeURIComponent(on_server(`tone.${ext}`))}`, ext, log, 30000, 10000);

  async function cover(label, path) {
    try {
      const res = await fetch(`${base}/c?p=${encodeURIComponent(path)}`);
      const bytes = new Uint8Array(await res.arrayBuffer());
      await log(`cover ${label} ${res.status} ${res.headers.get('Content-Type')} ${bytes.length}`);
    } catch (e) {
      await log(`cover ${label} failed: ${e.message}`);
    }
  }

  addEventListener('load', async () => {
    for (const ext of ['mp3', 'flac', 'ogg', 'opus', 'wav', 'm4a']) await play_and_seek(ext);
    await cover('server', on_server('covered.mp3'));
    await cover('missing', on_server('tone.mp3'));
    await cover('local', probeLocal);
    const song = await fetch(`${base}/s?p=${encodeURIComponent(on_server('covered.mp3'))}`);
    await song.arrayBuffer();
    await log(`song ${song.status} ${song.headers.get('Content-Type')}`);
    const exists = await vel.invoke('exists', { paths: [on_server('covered.mp3'), on_server('nowhere.mp3')] });
    await log(`exists ${JSON.stringify(exists)}`);
    const tags = await vel.invoke('tag_read', { path: on_server('covered.mp3') }).catch((e) => ({ error: `${e}` }));
    await log(`tag_read title ${tags.title ?? tags.error}`);
    await log(`net_cache ${JSON.stringify(await vel.invoke('net_cache', { mb: 0 }))}`);
    await log('done');
  });
})();
JS

start_velmo "$velmo"
wait_for_log '\[probe\] done' 120
log="$(log_file)"
status=0
# A seek reads 1.00 when a busy machine played the rest before the seek was reported.
for f in "${formats[@]}"; do
  ext="${f%%:*}"
  grep -Eq "\[probe\] $ext played, duration 6\.0, seeked to (0\.89|0\.9[0-9]|1\.00), ended" "$log" || { echo "FAIL: $ext"; status=1; }
done
expect() { grep -Fq "[probe] $1" "$log" || { echo "FAIL: no '$1'"; status=1; }; }
expect "cover server 200 image/gif 19"
expect "cover missing 404 text/plain 0"
expect "cover local 200 image/png $(stat -c %s "$DATA_HOME/embedded.png")"
expect "song 200 audio/mpeg"
expect "exists [true,false]"
expect "tag_read title Server Title"
expect "net_cache null"
grep -q '"cache_mb": 256' "$data/net.json" || { echo "FAIL: net.json keeps no limit of 256"; cat "$data/net.json"; status=1; }
counts="$(curl -s "http://127.0.0.2:$http_port/count")"
[[ "$(node -e 'console.log(JSON.parse(process.argv[1])["/child/file"])' "$counts")" == 7 ]] \
  || { echo "FAIL: each song downloaded once: $counts"; status=1; }
[[ "$(node -e 'console.log(JSON.parse(process.argv[1])["/child/cover"])' "$counts")" == 2 ]] \
  || { echo "FAIL: covers asked for: $counts"; status=1; }
ls "$data/server-cache"
cat "$log"
((status == 0)) || { show_output; exit 1; }
echo "PASS"
