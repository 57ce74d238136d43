#!/usr/bin/env bash
# The music-server panel in the running program against a fake server on
# loopback: PLAY > REVUV OZOZUZ... opens it, FIND MUSIC SERVERS lists the
# server, JOIN waits through "pending" and the panel closes on "allowed";
# the status line reads "Joined Den - loading its library..." and the client
# is in server mode.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

printf '{"found":true,"db":"Den library","root":"","otf":"","error":"","tracks":[],"server":"Den","offline":"","schema":0,"dead":0}' \
  >"$DATA_HOME/lib.json"
start_fake_music_server --name "Den" --join pending,allowed --lib "$DATA_HOME/lib.json"
export VELMO_TEST_NET="127.0.0.1:$FAKE_UDP"

data="$XDG_DATA_HOME/com.velmo.player"
mkdir -p "$data"
printf '{"v":4,"libSource":"dv","layout":%s}' "$QUIET_LAYOUT" >"$data/settings.json"

use_probe "$(cat "$(dirname "$0")/probes/wait.js")" <<'JS'
(() => {
  if (location.pathname !== '/' && location.pathname !== '/index.html') return;
  const vel = window.__vel;
  const log = probeLog;
  const panel = () => document.querySelector('.te-wrap.vel-net');
  const button = (text) => [...(panel()?.querySelectorAll('button') ?? [])].find((b) => b.textContent === text);
  const status = () => document.getElementById('st')?.textContent ?? '';
  addEventListener('load', async () => {
    try {
      const entry = await probeWaitFor(() => [...document.querySelectorAll('#bar .amenu-item')]
        .find((b) => b.textContent === 'REVUV OZOZUZ...'), 30000, 'the PLAY menu');
      entry.click();
      (await probeWaitFor(() => button('FIND MUSIC SERVERS'), 10000, 'the panel')).click();
      const join = await probeWaitFor(() => button('JOIN Den'), 20000, 'the server found');
      await log('found Den');
      join.click();
      const waiting = await probeWaitFor(() => panel()?.querySelector('.net-wait'), 20000, 'the waiting text');
      await log(`waiting: ${waiting.textContent}`);
      await probeWaitFor(() => !panel(), 20000, 'the panel closing');
      await log(`closed: ${status()}`);
      const state = await vel.invoke('net_state', {});
      await log(`mode ${state.mode} parent ${state.parent?.name}`);
    } catch (e) {
      await log(`failed: ${e}`);
    }
  });
})();
JS

start_velmo "$velmo"
wait_for_log '\[probe\] found Den' 40
wait_for_log '\[probe\] waiting: Waiting for ALLOW on Den\.\.\.' 20
wait_for_log '\[probe\] closed: Joined Den - loading its library\.\.\.' 20
wait_for_log '\[probe\] mode server parent Den' 10
echo "PASS"
