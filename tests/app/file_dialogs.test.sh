#!/usr/bin/env bash
# The + FILES dialog in the running program, under a window manager: the
# page's own menu item opens it, titled for its job and modal to the player's
# window; a path typed into it, then Enter, reaches the playlist. The user
# taking their time in it is not logged as a slow or stuck command, and GTK
# reports nothing wrong on the way.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager

mkdir -p "$XDG_DATA_HOME/com.velmo.player"
printf '{"v":4,"libSource":"dv","size":-1,"layout":%s}' "$QUIET_LAYOUT" >"$XDG_DATA_HOME/com.velmo.player/settings.json"
tone_songs "$DATA_HOME/music" 1 Typed
song="$DATA_HOME/music/Typed song.wav"

# Presses + FILES once the player is shown and has the focus, then logs every second how long ago
# that was, until the playlist shows a row; logs the rows, and once more when
# the page's stuck tracker has had time to speak.
use_probe <<'JS'
(() => {
  if (!['/', '/index.html'].includes(location.pathname)) return;
  const log = probeLog;
  const rows = () => [...document.querySelectorAll('#webamp #playlist-window .playlist-track-titles .track-cell')];
  const press = () => {
    const item = document.querySelector('#bar .amenu-item.files');
    if (!item || !document.querySelector('#webamp #playlist-window') || !document.hasFocus()) return setTimeout(press, 200);
    item.click();
    const pressed = Date.now();
    const watch = setInterval(() => {
      if (!rows().length) return log(`+ FILES pressed ${Math.floor((Date.now() - pressed) / 1000)} s ago`);
      clearInterval(watch);
      log(`rows ${rows().map((r) => r.textContent).join(' | ')}`);
      setTimeout(() => log('rows shown 2.5 s ago'), 2500);
    }, 1000);
  };
  addEventListener('DOMContentLoaded', press);
})();
JS

start_velmo "$velmo"
wait_for_log 'main window shown' 30

main="$(main_window_id)" || fail "no main window"

echo "-- the dialog is titled for its job and modal to the player's window"
dialog_window() { xdotool search --onlyvisible --name '^Add songs$' 2>/dev/null | head -1; }
wait_until '[[ -n "$(dialog_window)" ]]' 20
dialog="$(dialog_window)"
owner="$(xprop -id "$dialog" WM_TRANSIENT_FOR)"
[[ "$owner" == *"# $(printf '0x%x' "$main")" ]] || fail "the dialog belongs to '$owner', not to the main window $(printf '0x%x' "$main")"
[[ "$(xprop -id "$dialog" _NET_WM_STATE)" == *_NET_WM_STATE_MODAL* ]] || fail "the dialog is not modal"

echo "-- a path typed after a while comes back to the playlist"
# Longer than a command may take before it counts as slow, or as stuck.
wait_for_log '\[probe\] \+ FILES pressed ([4-9]|[0-9]{2,}) s ago' 20
# Ctrl+L opens the location field and gives it the keys at once; a path typed
# into the file list opens it only with its first character, and on a busy
# machine some of the characters typed meanwhile were lost. Keys can still be
# lost there: while the dialog stays open with no row shown, the path is
# typed over again (Ctrl+A takes what the field holds).
for _ in 1 2 3; do
  activate_window "$dialog" || fail "the dialog did not take the focus"
  xdotool key ctrl+l
  xdotool key ctrl+a
  xdotool type --delay 30 "$song"
  xdotool key Return
  holds_within 'log_has "\[probe\] rows .*Typed song" || [[ -z "$(dialog_window)" ]]' 10 && break
done
wait_for_log '\[probe\] rows .*Typed song' 20
wait_for_log '\[probe\] rows shown 2.5 s ago' 10

echo "-- nothing slow, stuck or critical"
if grep -E 'slow: pick_files|recovered: pick_files' "$(log_file)"; then fail "waiting in the dialog was logged"; fi
if grep -E 'CRITICAL|WARNING' "$DATA_HOME/stderr.txt"; then fail "GTK reported a fault"; fi
echo "PASS"
