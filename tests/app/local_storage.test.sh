#!/usr/bin/env bash
# The pages' local storage lives in the data folder and survives a restart.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager

use_probe <<'JS'
(() => {
  if (location.pathname !== '/' && location.pathname !== '/index.html') return;
  addEventListener('load', () => {
    const seen = localStorage.getItem('probe.kept');
    probeLog(`kept=${seen}`);
    if (seen === null) localStorage.setItem('probe.kept', 'yes');
  });
})();
JS

storage="$XDG_DATA_HOME/com.velmo.player/webdata/localstorage"
start_velmo "$velmo"
wait_for_log '\[probe\] kept=null' 20
# Closed once the item is on the disk and the splash has handed over (the
# close goes to the one window left), the way a user closes the player.
wait_until 'grep -rqaF probe.kept "$storage" 2>/dev/null' 10 "the stored item never reached $storage"
close_main_window
wait_for_exit 10
[[ "$VELMO_EXIT" == 0 ]] || fail "the first run did not quit cleanly: exit code $VELMO_EXIT"

start_velmo "$velmo"
wait_for_log '\[probe\] kept=yes' 20
echo "PASS"
