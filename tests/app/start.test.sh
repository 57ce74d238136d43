#!/usr/bin/env bash
# The program starts: the splash shows, the hidden main page loads, lays out
# and runs its timers and animation frames, and its first command reaches the
# back end's log.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

start_velmo "$velmo"
wait_for_window "VELMO Media Player" 20
wait_for_log "=== velmo $(regex_quote "$(build_version)") started" 10
# The main page starts while hidden, with a real viewport (not 0x0).
wait_for_log "\[main\] page started [1-9][0-9]+x[1-9][0-9]+" 20
cat "$(log_file)"; echo "PASS"
