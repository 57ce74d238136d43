#!/usr/bin/env bash
# A joined server that sends its songs slowly but steadily (20 KiB/s, so no
# deadline ends them for many minutes), and a user who skips through 64 of
# them four at a time: each batch is left once its downloads have reached
# the server, and the last one keeps downloading. The downloads of the songs
# left behind end, so a local song then still plays through the song route
# and a page asset still loads.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

server_songs="$DATA_HOME/server songs"
tone_songs "$server_songs" 120 tone
tone_songs "$DATA_HOME/local" 6 local
start_joined_music_server --songs "$server_songs" --trickle /child/file=20480
data="$XDG_DATA_HOME/com.velmo.player"
printf '{"v":4,"layout":%s}' "$QUIET_LAYOUT" >"$data/settings.json"

use_probe "$(cat "$(dirname "$0")/probes/media.js")" \
  "const probeLocal = $(node -e 'console.log(JSON.stringify(process.argv[1]))' "$DATA_HOME/local/local song.wav");" \
  "const probeCounts = 'http://127.0.0.1:$FAKE_PAGES/count';" <<'JS'
(() => {
  if (!probeOnMainPage) return;
  const song = (path) => `${window.__velMediaBase}/s?p=${encodeURIComponent(path)}`;
  const downloads = async () => (await (await fetch(probeCounts)).json())['/child/file'] ?? 0;
  addEventListener('load', async () => {
    let playing = [];
    for (let batch = 0; batch < 16; ++batch) {
      playing.forEach((audio) => {
        audio.removeAttribute('src');
        audio.load();
      });
      playing = [0, 1, 2, 3].map((i) => {
        const audio = new Audio(song(`S:\\Shared\\${batch}-${i}\\tone song.wav`));
        audio.play().catch(() => {});
        return audio;
      });
      // Skipped on only once the batch's downloads have reached the server.
      while ((await downloads()) < 4 * (batch + 1)) await new Promise((resolve) => setTimeout(resolve, 100));
    }
    await probeLog('64 asked');
    const audio = new Audio(song(probeLocal));
    audio.play().catch(() => {});
    await probeWhen(audio, 'playing', 20000).then(() => probeLog('local playing'), (e) => probeLog(`local failed: ${e.message}`));
    const asset = await probeOutcome(fetch(`${window.__velMediaBase}/asset/${encodeURIComponent(probeLocal)}`)
      .then(async (r) => `${r.status} ${(await r.arrayBuffer()).byteLength}`));
    await probeLog(`asset ${asset}`);
  });
})();
JS

start_velmo "$velmo"
wait_for_log '\[probe\] 64 asked' 90
wait_for_log '\[probe\] asset' 60
log="$(log_file)"
open_downloads="$(curl -s "http://127.0.0.2:$FAKE_HTTP/open")"
grep -q '\[probe\] local playing' "$log" || fail "the local song did not play: $(grep '\[probe\] local' "$log")"
grep -q "\[probe\] asset ok \"200 $(stat -c %s "$DATA_HOME/local/local song.wav")\"" "$log" || fail "the asset did not load: $(grep '\[probe\] asset' "$log")"
echo "downloads still open: $open_downloads"
echo "PASS"
