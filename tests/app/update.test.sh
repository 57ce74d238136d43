#!/usr/bin/env bash
# The self-update end to end: a copy of the program in an install folder
# checks a fake update server on loopback, refuses a package with one changed
# byte (the main window stays), then installs the signed package (the program
# with a few bytes appended): the old process ends with 0, the folder's
# program is the package, and the new program starts and removes velmo.old.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
: "${VELMO_UPDATE_SIGN:?the test needs VELMO_UPDATE_SIGN, the update-sign tool}"
offered="$(newer_version)"

install="$DATA_HOME/install"
mkdir -p "$install"
cp "$velmo" "$install/velmo"
touch "$install/velmo.install"
cp "$velmo" "$DATA_HOME/package"
printf 'VELMO-UPDATE-TEST' >>"$DATA_HOME/package"
"$VELMO_UPDATE_SIGN" sign "$(dirname "$0")/../fixtures/update/test-key.sec" "$DATA_HOME/package" \
  --version "$offered" >"$DATA_HOME/package.minisig"

start_fake update.mjs "$offered" "Faster start" "$DATA_HOME/package" "$DATA_HOME/package.minisig" "$DATA_HOME/gate"
export VELMO_TEST_UPDATE_ENDPOINT="http://127.0.0.1:$(head -1 "$DATA_HOME/fake.txt")/updates/velmo.json"

# Once the page loaded: a check, then installs until one takes (the process
# then ends) or there is nothing to install.
use_probe <<'JS'
(() => {
  if (!probeOnMainPage) return;
  const vel = window.__vel;
  const run = async () => {
    await probeLog(`check ${await probeOutcome(vel.invoke('check_update', {}))}`);
    for (;;) {
      const installed = await probeOutcome(vel.invoke('install_update', {}));
      await probeLog(`install ${installed}`);
      if (installed === 'err No update right now') return;
      await new Promise((r) => setTimeout(r, 300));
    }
  };
  addEventListener('load', run);
})();
JS

start_velmo "$install/velmo"
wait_for_log "VELMO_TEST_UPDATE_ENDPOINT: updates are looked up at $VELMO_TEST_UPDATE_ENDPOINT" 20
wait_for_log "$(regex_quote "[probe] check ok {\"version\":\"$offered\",\"notes\":\"Faster start\"}")" 30
refused="\\[probe\\] install err The update's signature does not match the download"
wait_for_log "$refused" 30
# Refusals go on while the gate is shut: the main window is on screen before
# one and after it.
main_window_shown() { [[ -n "$(xdotool search --onlyvisible --name '^VELMO Media Player$' 2>/dev/null)" ]]; }
wait_until main_window_shown 20 "the main window did not show"
seen="$(grep -c "$refused" "$(log_file)")"
wait_until '(($(grep -c "$refused" "$(log_file)") > seen))' 20 "no further refusal"
main_window_shown || { echo "FAIL: the main window went away after a refused package"; show_output; exit 1; }
cmp -s "$velmo" "$install/velmo" || { echo "FAIL: a refused package changed the program"; exit 1; }
[[ ! -e "$install/velmo.old" ]] || { echo "FAIL: a refused package left velmo.old"; exit 1; }

touch "$DATA_HOME/gate"
wait_for_exit 60
[[ "$VELMO_EXIT" == 0 ]] || { echo "FAIL: the old program ended with $VELMO_EXIT"; show_output; exit 1; }
[[ "$(tail -c 17 "$install/velmo")" == VELMO-UPDATE-TEST ]] || { echo "FAIL: the program was not replaced"; exit 1; }

# The new program: started by the old one with the replace flag.
wait_until 'VELMO_PID="$(pgrep -f -x "$install/velmo --gapplication-replace")"' 20 "the new program did not start"
wait_for_log "removed the previous program $install/velmo\\.old" 30
[[ ! -e "$install/velmo.old" ]] || { echo "FAIL: velmo.old is still there"; exit 1; }
[[ "$(grep -c '=== velmo .* started' "$(log_file)")" == 2 ]] || { echo "FAIL: no second start banner"; show_output; exit 1; }
wait_for_log '\[probe\] install err No update right now' 30
kill_velmo
echo "PASS"
