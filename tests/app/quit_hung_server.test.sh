#!/usr/bin/env bash
# A joined server that trickles its listing a byte a second: four `library`
# calls hang on it, yet `exists` answers and `quit` ends the program with
# exit code 0 while the four are still waiting.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

printf '{"found":true,"db":"Den library","root":"","otf":"","error":"","tracks":[],"server":"","offline":"","schema":0,"dead":0}' \
  >"$DATA_HOME/lib.json"
start_joined_music_server --lib "$DATA_HOME/lib.json" --trickle /child/lib
data="$XDG_DATA_HOME/com.velmo.player"
printf '{"v":4,"layout":%s}' "$QUIET_LAYOUT" >"$data/settings.json"

go="$DATA_HOME/go"
use_probe "const probeGo = $(node -e 'console.log(JSON.stringify(process.argv[1]))' "$go");" <<'JS'
(() => {
  if (!probeOnMainPage) return;
  const vel = window.__vel;
  addEventListener('load', async () => {
    for (let i = 0; i < 4; ++i)
      probeOutcome(vel.invoke('library', { source: 'own' })).then((o) => probeLog(`library answered ${o.slice(0, 40)}`));
    await probeLog('library asked');
    // The test creates the file once the server holds the four listings.
    let seen = [false];
    while (!seen[0]) {
      await new Promise((resolve) => setTimeout(resolve, 200));
      seen = await vel.invoke('exists', { paths: [probeGo] });
    }
    await probeLog('exists answered');
    await probeOutcome(vel.invoke('quit', {}));
  });
})();
JS

open_listings() {
  curl -s "http://127.0.0.2:$FAKE_HTTP/open" | node -e 'let s="";process.stdin.on("data",(d)=>s+=d).on("end",()=>console.log(JSON.parse(s)["/child/lib"] ?? 0))'
}

start_velmo "$velmo"
wait_for_log '\[probe\] library asked' 60
# The page's own start may ask for the listing as well.
wait_until '(( $(open_listings) >= 4 ))' 30
touch "$go"
wait_for_log '\[probe\] exists answered' 10
wait_until '! kill -0 "$VELMO_PID" 2>/dev/null' 10
code=0
wait "$VELMO_PID" || code=$?
VELMO_PID=
log="$(log_file)"
((code == 0)) || fail "the program ended with $code"
! grep -q '\[probe\] library answered' "$log" || fail "a listing ended before the quit: $(grep 'library answered' "$log")"
echo "PASS"
