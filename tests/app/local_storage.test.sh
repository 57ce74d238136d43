#!/usr/bin/env bash
# The pages' local storage lives in the data folder and survives a restart.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

use_probe <<'JS'
(() => {
  if (location.pathname !== '/' && location.pathname !== '/index.html') return;
  addEventListener('load', () => {
    const seen = localStorage.getItem('probe.kept');
    probeLog(`kept=${seen}`);
    if (seen === null) {
      localStorage.setItem('probe.kept', 'yes');
      // Give the storage a moment to reach the disk, then quit as the page does.
      setTimeout(() => window.__vel.invoke('quit', {}), 3000);
    }
  });
})();
JS

start_velmo "$velmo"
wait_for_log '\[probe\] kept=null' 20
wait "$VELMO_PID" || { echo "FAIL: the first run did not quit cleanly"; exit 1; }
VELMO_PID=

start_velmo "$velmo"
wait_for_log '\[probe\] kept=yes' 20
echo "PASS"
