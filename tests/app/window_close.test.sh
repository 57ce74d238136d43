#!/usr/bin/env bash
# The splash hands over to "main" and closing "main" ends the program with
# exit code 0: a page that answers "vel-close" with quit ends it at once; a
# page that never reports ready nor answers gets the 12 s hand-over and the
# 3 s close fallback; a page that hangs and never takes "vel-close" is ended
# 10 s after the close request, its web process with it.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager

# $1: "answers", "hung" or "frozen". The hung page's ready report and quit
# never reach the program; the frozen page reports ready, then its script
# runs on without end (for two minutes at most).
write_probe() {
  use_probe <<JS
(() => {
  if (!['/', '/index.html'].includes(location.pathname)) return;
  const mode = '$1';
  const handler = window.webkit.messageHandlers.vel;
  if (mode === 'hung') {
    const post = handler.postMessage.bind(handler);
    handler.postMessage = (m) => (m[0] === 'app_ready' || m[0] === 'quit') ? new Promise(() => {}) : post(m);
  }
  const vel = window.__vel;
  vel.listen('vel-close', (payload) => {
    probeLog('vel-close ' + JSON.stringify(payload));
    if (mode === 'answers') vel.invoke('quit', {});
  });
  if (mode === 'answers') vel.invoke('app_ready', {});
  if (mode === 'frozen') {
    vel.invoke('app_ready', {}).then(() => probeLog('frozen')).then(() => {
      const end = Date.now() + 120000;
      while (Date.now() < end);
    });
  }
})();
JS
}

# Waits for the page's own start-up to end. The probe reports ready before
# the page has run a line of its own, so "main" shows while the page still
# evaluates its scripts, which on a loaded machine takes seconds; a close
# sent then reaches the page only when they are done.
wait_for_page_start() {
  wait_for_log '\[main\] phase app_ready' 60
}

player_windows() { xdotool search --name '^VELMO Media Player$' 2>/dev/null | wc -l; }

# Waits up to $1 seconds (times WAIT_SCALE) for the splash to be gone,
# leaving "main" alone.
wait_for_hand_over() {
  holds_within '[[ "$(player_windows)" == 1 ]]' "$1" ||
    { echo "FAIL: the splash is still there after $1 s"; show_output; return 1; }
}

# "main" is on show: no longer kept off the taskbar and below other windows.
# The window found may be one the hand-over is just replacing, so a window
# that is gone by the time it is read is looked up again.
expect_main_shown() {
  local state=""
  holds_within 'state="$(xprop -id "$(xdotool search --name "^VELMO Media Player$" | head -1)" _NET_WM_STATE 2>/dev/null)"' 10 ||
    { echo "FAIL: main could not be read"; return 1; }
  if [[ "$state" == *SKIP_TASKBAR* || "$state" == *BELOW* ]]; then echo "FAIL: main still hidden: $state"; return 1; fi
}

echo "-- a page that answers"
write_probe answers
start_velmo "$velmo"
wait_for_window "VELMO Media Player" 20
wait_for_hand_over 10
! grep -q 'did not report ready in time' "$(log_file)" || { echo "FAIL: hand-over waited for the fallback"; exit 1; }
expect_main_shown
wait_for_page_start
close_main_window
wait_for_log '\[probe\] vel-close null' 5
wait_for_exit 5
[[ "$VELMO_EXIT" == 0 ]] || { echo "FAIL: exit code $VELMO_EXIT"; exit 1; }
! grep -q 'did not quit in time' "$(log_file)" || { echo "FAIL: quit did not end the program before the fallback"; exit 1; }

echo "-- a page that never answers"
rm -rf "$XDG_DATA_HOME/com.velmo.player"
write_probe hung
start_velmo "$velmo"
started=$SECONDS
wait_for_window "VELMO Media Player" 20
wait_for_hand_over 20
# The fallback's timer starts after `started`: a hand-over sooner than 12 s
# from there came before it.
((SECONDS - started >= 11)) || { echo "FAIL: hand-over came before the 12 s fallback"; exit 1; }
grep -q 'did not report ready in time' "$(log_file)" || { echo "FAIL: the fallback's hand-over is not logged"; exit 1; }
expect_main_shown
wait_for_page_start
close_main_window
wait_for_log '\[probe\] vel-close null' 5
wait_for_exit 6
[[ "$VELMO_EXIT" == 0 ]] || { echo "FAIL: exit code $VELMO_EXIT"; exit 1; }
grep -q 'did not quit in time' "$(log_file)" || { echo "FAIL: the program ended before the close fallback"; exit 1; }

echo "-- a page that never takes the close request"
rm -rf "$XDG_DATA_HOME/com.velmo.player"
write_probe frozen
start_velmo "$velmo"
wait_for_window "VELMO Media Player" 20
wait_for_hand_over 10
wait_for_log '\[probe\] frozen' 10
pages="$(pgrep -P "$VELMO_PID" | paste -sd ' ')"
[[ -n "$pages" ]] || fail "the program has no page processes"
close_main_window
wait_for_exit 12
[[ "$VELMO_EXIT" == 0 ]] || fail "exit code $VELMO_EXIT"
log_has 'did not take the close request in time' || fail "the frozen page was not ended by the close's cap"
! log_has '\[probe\] vel-close' || fail "the frozen page took the close request"
wait_until "all_ended $pages" 20 "the frozen page's process outlived the program"
echo "PASS"
