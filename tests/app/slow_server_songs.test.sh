#!/usr/bin/env bash
# A joined server that trickles its songs a byte a second, and a user who
# skips through 64 of them four at a time: each batch is left once its
# downloads have reached the server, and the last one keeps trickling. A
# local song then still plays through the song route, and a page asset
# still loads.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

server_songs="$DATA_HOME/server songs"
tone_songs "$server_songs" 6 tone
tone_songs "$DATA_HOME/local" 6 local
token="tok-$RANDOM"
start_fake_music_server --name "Den" --token "$token" --songs "$server_songs" --trickle /child/file
export VELMO_TEST_NET="127.0.0.1:$FAKE_UDP"

data="$XDG_DATA_HOME/com.velmo.player"
mkdir -p "$data"
cat >"$data/net.json" <<JSON
{"mode":"server","parent":{"ip":"127.0.0.2","port":$FAKE_HTTP,"name":"Den","token":"$token"},"cache_mb":1024,"my_id":"0123456789abcdef"}
JSON

batches=16
use_probe "$(cat "$(dirname "$0")/probes/commands.js")" "$(cat "$(dirname "$0")/probes/media.js")" \
  "const probeLocal = $(node -e 'console.log(JSON.stringify(process.argv[1]))' "$DATA_HOME/local/local song.wav");" \
  "const probeGo = $(node -e 'console.log(JSON.stringify(process.argv[1]))' "$DATA_HOME/go");" \
  "const probeBatches = $batches;" <<'JS'
(() => {
  if (!probeOnMainPage) return;
  const vel = window.__vel;
  const song = (path) => `${window.__velMediaBase}/s?p=${encodeURIComponent(path)}`;
  addEventListener('load', async () => {
    for (let batch = 0; batch < probeBatches; ++batch) {
      const playing = [0, 1, 2, 3].map((i) => {
        const audio = new Audio(song(`S:\\Shared\\${batch}-${i}\\tone song.wav`));
        audio.play().catch(() => {});
        return audio;
      });
      await probeLog(`batch ${batch} asked`);
      // The test creates "go{batch}" once the server has the batch's downloads.
      let seen = [false];
      while (!seen[0]) {
        await new Promise((resolve) => setTimeout(resolve, 200));
        seen = await vel.invoke('exists', { paths: [`${probeGo}${batch}`] });
      }
      if (batch === probeBatches - 1) break;
      for (const audio of playing) {
        audio.removeAttribute('src');
        audio.load();
      }
    }
    const audio = new Audio(song(probeLocal));
    audio.play().catch(() => {});
    await probeWhen(audio, 'playing', 60000).then(() => probeLog('local playing'), (e) => probeLog(`local failed: ${e.message}`));
    const asset = await probeOutcome(fetch(`${window.__velMediaBase}/asset/${encodeURIComponent(probeLocal)}`)
      .then(async (r) => `${r.status} ${(await r.arrayBuffer()).byteLength}`));
    await probeLog(`asset ${asset}`);
  });
})();
JS

downloads() {
  curl -s "http://127.0.0.2:$FAKE_HTTP/count" | node -e 'let s="";process.stdin.on("data",(d)=>s+=d).on("end",()=>console.log(JSON.parse(s)["/child/file"] ?? 0))'
}

start_velmo "$velmo"
for ((batch = 0; batch < batches; ++batch)); do
  wait_for_log "\[probe\] batch $batch asked" 30
  wait_until "(( \$(downloads) >= 4 * ($batch + 1) ))" 30
  touch "$DATA_HOME/go$batch"
done
wait_for_log '\[probe\] (local|asset)' 60
wait_for_log '\[probe\] asset' 30
log="$(log_file)"
grep -q '\[probe\] local playing' "$log" || fail "the local song did not play: $(grep '\[probe\] local' "$log")"
grep -q "\[probe\] asset ok \"200 $(stat -c %s "$DATA_HOME/local/local song.wav")\"" "$log" || fail "the asset did not load: $(grep '\[probe\] asset' "$log")"
echo "PASS"
