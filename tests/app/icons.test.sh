#!/usr/bin/env bash
# The program's logo and notices in the running program: the splash and main
# windows and a later window (the manual) carry the logo from 16 to 128 px as
# their icons; the icon theme files (up to 512 px) are written under the data
# base, the desktop entry and the tray name them; the splash page shows the
# logo at 256 x 256; the notices the page scheme serves name the player
# library and SQLite at the versions this build used.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager
icons_source="$(cd "$(dirname "$0")/../../web/assets/icons" && pwd)"

mkdir -p "$XDG_DATA_HOME/com.velmo.player"
printf '{"v":4,"libSource":"dv","size":-1,"layout":%s}' "$QUIET_LAYOUT" >"$XDG_DATA_HOME/com.velmo.player/settings.json"

# The main page never reports ready, so the splash stays up while the test
# looks at it; it fetches the notices and opens the manual through
# HELP > USER MANUAL. The splash page reports its logo once loaded.
use_probe <<'JS'
(() => {
  const vel = window.__vel;
  const log = probeLog;
  if (location.pathname === '/splash.html') {
    addEventListener('DOMContentLoaded', () => {
      const img = document.querySelector('img.logo');
      const report = () => log(`splash logo ${img.naturalWidth}x${img.naturalHeight}`);
      if (!img) log('splash logo missing');
      else if (img.complete) report();
      else img.addEventListener('load', report);
    });
    return;
  }
  if (!['/', '/index.html'].includes(location.pathname)) return;
  const handler = window.webkit.messageHandlers.vel;
  const post = handler.postMessage.bind(handler);
  handler.postMessage = (m) => (m[0] === 'app_ready' ? new Promise(() => {}) : post(m));

  fetch('/THIRD-PARTY-NOTICES.txt').then((r) => r.text()).then((text) => {
    const section = (name) => text.split(/\n(?=[A-Z ]+\n-{60}\n)/).find((s) => s.startsWith(`${name}\n`)) ?? '';
    const line = (name, entry) => section(name).split('\n').find((l) => l.startsWith(`  ${entry} `))?.trim().replace(/\s+/g, ' ');
    log(`notices js ${line('JAVASCRIPT PACKAGES', 'webamp')} | native ${line('NATIVE LIBRARIES', 'SQLite')}`);
  });

  const open_manual = () => {
    const help = [...document.querySelectorAll('#bar .amenu-btn')].find((b) => b.textContent.startsWith('HELP '));
    const item = [...document.querySelectorAll('#bar .amenu-item')].find((b) => b.textContent === 'USER MANUAL');
    if (!help || !item) return setTimeout(open_manual, 100);
    help.click();
    item.click();
    log('manual asked');
  };
  addEventListener('DOMContentLoaded', open_manual);
})();
JS

start_velmo "$velmo"

# The sizes of the icons window $1 carries, as "16x16,24x24,...".
icon_sizes() {
  [[ -n "$1" ]] || return 0
  xprop -id "$1" _NET_WM_ICON 2>/dev/null | sed -nE 's/.*Icon \(([0-9]+) x ([0-9]+)\).*/\1x\2/p' | paste -sd, || true
}
# The id of the program's window titled $1 that is $2 pixels wide (any
# width when $2 is empty), shown or not.
window_of() {
  local w WIDTH
  for w in $(xdotool search --name "^$1\$" 2>/dev/null); do
    WIDTH=''
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
    [[ -z "$2" || "$WIDTH" == "$2" ]] && { echo "$w"; return 0; }
  done
  return 1
}
# The splash lives until the fallback shows the player (the page never
# reports ready); on a start so slow that the fallback came first, there is
# no splash left to look at.
fell_back() { grep -q 'did not report ready in time' "$(log_file)" 2>/dev/null; }
splash_icon() { icon_sizes "$(window_of "VELMO Media Player" 460 || true)"; }

WINDOW_ICONS="16x16,24x24,32x32,48x48,64x64,128x128"

echo "-- the splash window carries the logo and its page shows the logo at 256 x 256"
wait_until '[[ "$(splash_icon)" == "$WINDOW_ICONS" ]] || fell_back' 20
[[ "$(splash_icon)" == "$WINDOW_ICONS" ]] || echo "note: the splash was gone before its icon could be read"
wait_until 'grep -q "\[probe\] splash logo " "$(log_file)" || fell_back' 20
if grep -q '\[probe\] splash logo ' "$(log_file)"; then
  grep -q '\[probe\] splash logo 256x256' "$(log_file)" || fail "the splash logo: $(grep -o 'splash logo .*' "$(log_file)")"
else
  echo "note: the splash page had not loaded when the fallback closed it"
fi

echo "-- the main window carries the logo"
wait_until 'main="$(window_of "VELMO Media Player" 1280)"' 20
wait_until '[[ "$(icon_sizes "$main")" == "$WINDOW_ICONS" ]]' 10

echo "-- a later window (the manual) carries the default icons"
wait_for_log '\[probe\] manual asked' 30
wait_for_window "VELMO - User Manual" 15
manual="$(window_of "VELMO - User Manual" "")"
wait_until '[[ "$(icon_sizes "$manual")" == "$WINDOW_ICONS" ]]' 10

echo "-- the icon theme holds the logo at every size; the desktop entry and the tray name it"
for n in 16 24 32 48 64 128 256 512; do
  wait_until "cmp -s '$icons_source/logo-$n.png' '$XDG_DATA_HOME/icons/hicolor/${n}x$n/apps/com.velmo.player.png'" 10
done
entry="$XDG_DATA_HOME/applications/com.velmo.player.desktop"
wait_until '[[ -s "$entry" ]]' 20
grep -qx 'Icon=com.velmo.player' "$entry" || fail "the desktop entry: $(grep '^Icon' "$entry")"
tray() {
  gdbus call --session --dest com.velmo.player --object-path /org/ayatana/NotificationItem/com_velmo_player \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem "$1" 2>/dev/null || true
}
wait_until '[[ "$(tray IconName)" == *"com.velmo.player"* ]]' 10
[[ "$(tray IconThemePath)" == *"$XDG_DATA_HOME/icons"* ]] || fail "the tray's icon theme path: $(tray IconThemePath)"

echo "-- the notices name the player library and SQLite at this build's versions"
wait_for_log '\[probe\] notices ' 30
notices="$(grep -o '\[probe\] notices .*' "$(log_file)")"
sqlite="$(pkg-config --modversion sqlite3)"
[[ "$notices" == "[probe] notices js webamp 2.3.1 MIT "*" | native SQLite $sqlite "* ]] || fail "the notices: $notices"

kill_velmo
echo "PASS"
