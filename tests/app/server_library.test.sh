#!/usr/bin/env bash
# The server's library, play reports and play counts, joined to a fake
# server on loopback (net.json written before the start): `library` answers
# the server's listing under the joined server's name and keeps its body in
# server-library.json; a play of a listed song, refused once by the server
# (503), is kept and sent again, and `plays` answers the server's counts. Once one song has been fetched and the
# server is stopped, `library` answers only that song with the offline text,
# and a play then waits in server-plays.json.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

fixtures="$(dirname "$0")/../fixtures"
server_songs="$DATA_HOME/server songs"
mkdir -p "$server_songs"
"$fixtures/make-audio" "$server_songs/tone.mp3" 1
"$fixtures/make-audio" "$server_songs/other.mp3" 1

row() { printf '{"p":"S:\\\\Shared\\\\%s","t":"%s","a":"Den","al":"","g":"","b":0,"k":"","d":1.0,"ad":5,"h":false,"f":"Shared","y":0}' "$1" "$2"; }
printf '{"found":true,"db":"Den library","root":"","otf":"","error":"","tracks":[%s,%s],"server":"someone else","offline":"","schema":0,"dead":0}' \
  "$(row tone.mp3 Tone)" "$(row other.mp3 Other)" >"$DATA_HOME/lib.json"
# An old count: nothing the start-up prefetch would fetch.
printf '[["S:\\\\Shared\\\\other.mp3",7,1000]]' >"$DATA_HOME/plays.json"

token="tok-$RANDOM"
start_fake_music_server --name "Den" --token "$token" --songs "$server_songs" --lib "$DATA_HOME/lib.json" \
  --plays "$DATA_HOME/plays.json" --log "$DATA_HOME/requests.txt" --status /child/play=503,200
export VELMO_TEST_NET="127.0.0.1:$FAKE_UDP"

data="$XDG_DATA_HOME/com.velmo.player"
mkdir -p "$data"
cat >"$data/net.json" <<JSON
{"mode":"server","parent":{"ip":"127.0.0.2","port":$FAKE_HTTP,"name":"Den","token":"$token"},"cache_mb":1024,"my_id":"0123456789abcdef"}
JSON

# The test makes this file once the server has stopped.
gone="$DATA_HOME/server-gone"
use_probe "$(cat "$(dirname "$0")/probes/wait.js")" "const probeGone = $(node -e 'console.log(JSON.stringify(process.argv[1]))' "$gone");" <<'JS'
(() => {
  if (location.pathname !== '/' && location.pathname !== '/index.html') return;
  const base = window.__velMediaBase;
  const vel = window.__vel;
  const log = probeLog;
  const tone = 'S:\\Shared\\tone.mp3';
  const show = (l) => `server=${l.server} found=${l.found} tracks=${l.tracks.map((t) => t.t).join('|')} offline=${l.offline}`;

  addEventListener('load', async () => {
    await log(`library ${show(await vel.invoke('library', { source: 'own' }))}`);
    await vel.invoke('record_play', { path: tone });
    // The play may still be on its way in a flush of its own: ask until the
    // server counts it.
    let plays = [];
    await probeWaitFor(async () => {
      plays = await vel.invoke('plays', {});
      return plays.some(([p]) => p === tone);
    }, 10000, 'the play counted').catch(() => {});  // the test reads what the server counted
    await log(`plays ${JSON.stringify(plays)}`);
    const song = await fetch(`${base}/s?p=${encodeURIComponent(tone)}`);
    await song.arrayBuffer();
    await log(`fetched ${song.status}`);
    // The test stops the server now; the look waits until it is gone, as a
    // look while it is being stopped may find it answering half.
    await probeWaitFor(async () => (await vel.invoke('exists', { paths: [probeGone] }))[0], 60000, 'the server stopped');
    const listing = await probeWaitFor(async () => {
      const l = await vel.invoke('library', { source: 'dv' });
      return l.offline && l;
    }, 20000, 'an offline listing');
    await log(`offline ${show(listing)}`);
    await vel.invoke('record_play', { path: tone });
    await log('done');
  });
})();
JS

start_velmo "$velmo"
status=0
wait_for_log '\[probe\] fetched 200' 60
kill "$FAKE_PID"
wait "$FAKE_PID" 2>/dev/null || true
touch "$gone"
wait_for_log '\[probe\] done' 60
log="$(log_file)"
expect() { grep -Fq "[probe] $1" "$log" || { echo "FAIL: no '$1'"; status=1; }; }
expect "library server=Den found=true tracks=Tone|Other offline="
grep -Eq '\[probe\] plays \[\["S:\\\\Shared\\\\other\.mp3",7,1000\],\["S:\\\\Shared\\\\tone\.mp3",1,[0-9]{10}\]\]' "$log" \
  || { echo "FAIL: plays are not the server's counts"; status=1; }
grep -Eq "^/child/play\?t=$token&p=S%3A%5CShared%5Ctone\.mp3&ts=[0-9]{10}$" "$DATA_HOME/requests.txt" \
  || { echo "FAIL: the play did not reach the server"; status=1; }
[[ "$(grep -c '^/child/play?' "$DATA_HOME/requests.txt")" == 2 ]] || { echo "FAIL: the play was not sent twice"; status=1; }
grep -q "Den isn't sharing its library right now" "$data/server-log.txt" || { echo "FAIL: no 503 in the server log"; status=1; }
grep -Eq '\[probe\] offline server=Den found=true tracks=Tone offline=.*is VELMO ORBA open on Den\? \(127\.0\.0\.2:[0-9]+\) - playing the 1 song saved on this computer' "$log" \
  || { echo "FAIL: the offline listing"; status=1; }
cmp -s "$DATA_HOME/lib.json" "$data/server-library.json" || { echo "FAIL: server-library.json is not the server's body"; status=1; }
# The play made while the server is away waits in the queue file.
queued() { grep -Eq '^\[\["S:\\\\Shared\\\\tone\.mp3",[0-9]{10}\]\]$' "$data/server-plays.json" 2>/dev/null; }
holds_within queued 20 || { echo "FAIL: server-plays.json: $(cat "$data/server-plays.json" 2>&1)"; status=1; }
cat "$DATA_HOME/requests.txt"
((status == 0)) || { show_output; cat "$log"; exit 1; }
echo "PASS"
