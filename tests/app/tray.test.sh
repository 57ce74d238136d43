#!/usr/bin/env bash
# The tray icon's menu, as the desktop's tray sees it over the session bus:
# its four items in order, each sending its event to the pages; the icon's
# other click and "Show VELMO" bring a hidden "main" on show; "Quit" asks
# "main" to close, and the page's quit ends the program with exit code 0, also
# when the page is busy for longer than the close fallback's 3 s.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager

# The page never reports ready, so "main" stays hidden until the tray shows it.
use_probe <<'JS'
(() => {
  if (!['/', '/index.html'].includes(location.pathname)) return;
  const handler = window.webkit.messageHandlers.vel;
  const post = handler.postMessage.bind(handler);
  handler.postMessage = (m) => (m[0] === 'app_ready' ? new Promise(() => {}) : post(m));
  const vel = window.__vel;
  const log = probeLog;
  // The second "full" (Show VELMO) keeps the page busy for 6 s, as a loaded
  // machine may: the "vel-close" of the Quit that follows waits behind it.
  let fulls = 0;
  const busy = () => { const end = Date.now() + 6000; while (Date.now() < end); };
  vel.listen('vel-tray', (what) => log(`vel-tray ${JSON.stringify(what)}`).then(() => {
    if (what === 'full' && ++fulls === 2) log('busy').then(busy);
  }));
  vel.listen('vel-close', () => log('vel-close').then(() => vel.invoke('quit', {})));
  log('listening');
})();
JS
start_velmo "$velmo"
wait_for_log '\[probe\] listening' 20

item=/org/ayatana/NotificationItem/com_velmo_player
menu="$item/Menu"
bus() { gdbus call --session --dest com.velmo.player "$@"; }
layout="$(bus --object-path "$menu" --method com.canonical.dbusmenu.GetLayout -- 0 -1 '["label"]')"
labels="$(grep -o "'label': <'[^']*'>" <<<"$layout" | sed "s/'label': <'\(.*\)'>/\1/" | tail -n +2 | paste -sd '|')"
[[ "$labels" == "Play / Pause|Next song|Show VELMO|Quit" ]] || { echo "FAIL: menu items: $labels"; exit 1; }
id_of() { grep -o "([0-9]*, {'label': <'$1'>" <<<"$layout" | grep -o '^([0-9]*' | tr -d '('; }
click() { bus --object-path "$menu" --method com.canonical.dbusmenu.Event "$(id_of "$1")" clicked '<0>' 0 >/dev/null; }

main_hidden() {
  [[ "$(xprop -id "$(xdotool search --name '^VELMO Media Player$' | sort -n | head -1)" _NET_WM_STATE)" == *SKIP_TASKBAR* ]]
}

click "Play / Pause"
wait_for_log '\[probe\] vel-tray "toggle"' 5
click "Next song"
wait_for_log '\[probe\] vel-tray "next"' 5
# On a start so slow that the splash's fallback has shown the player, there is
# nothing to check here.
fell_back() { grep -q 'did not report ready in time' "$(log_file)"; }
main_hidden || fell_back || { echo "FAIL: main was shown before the tray asked"; exit 1; }
bus --object-path "$item" --method org.kde.StatusNotifierItem.SecondaryActivate 0 0 >/dev/null
wait_for_log '\[probe\] vel-tray "full"' 5
wait_until '! main_hidden' 5 "the icon's click did not show main"
click "Show VELMO"
fulls() { grep -c 'vel-tray "full"' "$(log_file)"; }
wait_until '[[ "$(fulls)" == 2 ]]' 5 "Show VELMO sent no full"
wait_for_log '\[probe\] busy' 5
click "Quit"
wait_for_log '\[probe\] vel-close' 10
wait_for_exit 5
[[ "$VELMO_EXIT" == 0 ]] || { echo "FAIL: exit code $VELMO_EXIT"; exit 1; }
! log_has 'did not quit in time' || fail "the fallback ended the busy page before its quit"
echo "PASS"
