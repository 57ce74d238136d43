#!/usr/bin/env bash
# Each window shows only its own page: the player's page asked to go to the
# manual (as a link dropped on the window asks), to about:blank or to its own
# address again stays where it is, and window.print() opens nothing.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

use_probe <<'JS'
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
  // Each address is asked for once the one before was decided: the page
  // is still here a moment later.
  const addresses = ['vel://localhost/manual/index.html', 'about:blank', 'vel://localhost/index.html'];
  const next = async (i) => {
    if (i === addresses.length) return probeLog('the first player page is still shown');
    await probeLog(`asking for ${addresses[i]}`);
    location.assign(addresses[i]);
    setTimeout(() => next(i + 1), 1000);
  };
  addEventListener('load', async () => {
    window.print();
    await probeLog('print returned');
    next(0);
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
