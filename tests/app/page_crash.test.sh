#!/usr/bin/env bash
# A web process that dies under a page does not leave its window empty: the
# log says so and the page is loaded again, and the player starts anew. At
# the first start's layout the presets draw in a hidden page of their own
# (software drawing): it ends with the page it drew for and starts again for
# the new one.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

start_velmo "$velmo"
wait_for_log "\[main\] page started [1-9][0-9]+x[1-9][0-9]+" 20
# The hidden page has answered: its process is up. The main page's is the
# older one.
wait_for_log "visuals: drawn in a worker" 30
pkill -KILL -o -P "$VELMO_PID" -f WebKitWebProcess || fail "the program has no web process"
wait_for_log "main page: its web process crashed; loading the page again" 10
wait_until '(( $(grep -c "\[main\] page started" "$(log_file)") >= 2 ))' 20
wait_for_log "visuals host: ended" 10
wait_until '(( $(grep -c "visuals host: started" "$(log_file)") >= 2 ))' 30
kill -0 "$VELMO_PID" || fail "the program ended"
cat "$(log_file)"; echo "PASS"
