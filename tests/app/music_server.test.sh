#!/usr/bin/env bash
# The music-server client against a fake server on loopback: a find lists
# it, a join answers "pending" and then "allowed", the status shows the
# server without its token, the revision comes from the server, the mode
# switches and survives a restart. net.json holds the server and is private;
# no log file holds the token. The prefetch that follows a join asks the
# server at once, so the flag may already read online.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

token="tok-$RANDOM-secret"
start_fake_music_server --name "Den" --token "$token" --rev "r7" --join pending,allowed
udp_port="$FAKE_UDP"
export VELMO_TEST_NET="127.0.0.1:$udp_port"

use_probe <<'JS'
(() => {
  if (location.pathname !== '/' && location.pathname !== '/index.html') return;
  const vel = window.__vel;
  const log = probeLog;
  const outcome = probeOutcome;
  const run = async () => {
    const before = await vel.invoke('net_state', {});
    if (before.parent) {  // the second run
      await log(`restarted mode=${before.mode} parent=${before.parent.name}`);
      return;
    }
    const found = await vel.invoke('net_find', {});
    await log(`find ${JSON.stringify(found)}`);
    const den = found.find((s) => s.name === 'Den');
    if (!den) return;
    const join = { ip: den.ip, port: den.port, name: den.name };
    await log(`join ${await outcome(vel.invoke('net_join', join))}`);
    await log(`join ${await outcome(vel.invoke('net_join', join))}`);
    await log(`state ${JSON.stringify(await vel.invoke('net_state', {}))}`);
    await log(`rev ${await outcome(vel.invoke('net_rev', {}))}`);
    await log(`local ${await outcome(vel.invoke('net_local', {}))} ${(await vel.invoke('net_state', {})).mode}`);
    await log(`server ${await outcome(vel.invoke('net_server', {}))} ${(await vel.invoke('net_state', {})).mode}`);
    await vel.invoke('quit', {});
  };
  addEventListener('load', run);
})();
JS

start_velmo "$velmo"
wait_for_log "VELMO_TEST_NET: music-server discovery goes to 127.0.0.1:$udp_port only" 20
wait_for_log '\[probe\] find \[\{"ip":"127\.0\.0\.2","port":[0-9]+,"name":"Den"\}\]' 20
wait_for_log '\[probe\] join ok "pending"' 10
wait_for_log '\[probe\] join ok "allowed"' 10
wait_for_log '\[probe\] state \{"name":"[^"]*","ip":"127\.0\.0\.1","mode":"server","parent":\{"ip":"127\.0\.0\.2","port":[0-9]+,"name":"Den","token":""\},"online":(false|true),"cache_mb":1024,"cached_mb":0,"unsent":0,"err":""\}' 10
wait_for_log '\[probe\] rev ok "r7"' 10
wait_for_log '\[probe\] local ok null local' 10
wait_for_log '\[probe\] server ok null server' 10
wait "$VELMO_PID" || { echo "FAIL: the first run did not quit cleanly"; show_output; exit 1; }
VELMO_PID=

net_json="$XDG_DATA_HOME/com.velmo.player/net.json"
[[ "$(stat -c %a "$net_json")" == 600 ]] || { echo "FAIL: net.json has mode $(stat -c %a "$net_json")"; exit 1; }
grep -q '"name": "Den",' "$net_json" || { echo "FAIL: net.json does not hold the server"; cat "$net_json"; exit 1; }
grep -q "\"token\": \"$token\"" "$net_json" || { echo "FAIL: net.json does not hold the token"; exit 1; }

start_velmo "$velmo"
wait_for_log '\[probe\] restarted mode=server parent=Den' 20
kill_velmo
if grep -rl -- "$token" "$XDG_DATA_HOME/com.velmo.player/logs" "$XDG_DATA_HOME/com.velmo.player/server-log.txt" \
  "$DATA_HOME/stdout.txt" "$DATA_HOME/stderr.txt" 2>/dev/null; then
  echo "FAIL: the token reached a log"; exit 1
fi
echo "PASS"
