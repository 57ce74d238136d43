#!/usr/bin/env bash
# Each window shows only its own page: the player's page asked to go to the
# manual (as a link dropped on the window asks), to about:blank or to its own
# address again stays where it is, and window.print() opens nothing.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

use_probe "$(cat "$(dirname "$0")/probes/wait.js")" <<'JS'
(() => {
  if (location.pathname.startsWith('/manual')) {
    probeLog('the manual was loaded');
    return;
  }
  if (!probeOnMainPage) return;
  if (sessionStorage.getItem('probe.started')) {
    probeLog('the player page was loaded again');
    return;
  }
  sessionStorage.setItem('probe.started', '1');
  // Each address is asked for once the test has seen the one before refused.
  const addresses = ['vel://localhost/manual/index.html', 'about:blank', 'vel://localhost/index.html'];
  addEventListener('load', async () => {
    window.print();
    await probeLog('print returned');
    for (const address of addresses) {
      await probeLog(`asking for ${address}`);
      location.assign(address);
      const refused = `main window kept its own page instead of ${address}`;
      await probeWaitFor(async () => (await window.__vel.invoke('diag_read')).includes(refused), 10000, `the refusal of ${address}`);
    }
    probeLog('the first player page is still shown');
  });
})();
JS

start_velmo "$velmo"
wait_for_log '\[probe\] print returned' 30
wait_for_log '\[probe\] the first player page is still shown' 30
! log_has '\[probe\] the manual was loaded' || fail "the manual replaced the player's page"
! log_has '\[probe\] the player page was loaded again' || fail "the player's page was loaded again"
kill_velmo
echo "PASS"
