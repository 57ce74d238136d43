#!/usr/bin/env bash
# On a display without a window manager: from the program's start until the
# splash's page has painted, the splash shows its page's colour, never the
# toolkit's light-grey window background, then the start-up's texts; after the
# hand-over "main" is viewable inside the screen, and the log says it was
# shown only once it is.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

mkdir -p "$XDG_DATA_HOME/com.velmo.player"
printf '{"v":4,"libSource":"dv","size":-1,"layout":%s}' "$QUIET_LAYOUT" >"$XDG_DATA_HOME/com.velmo.player/settings.json"

toolkit_grey='F6F5F4'
use_probe <<'JS'
(() => {
  if (location.pathname !== '/splash.html') return;
  const painted = () => requestAnimationFrame(() => requestAnimationFrame(() =>
    probeLog('splash painted')));
  if (document.readyState === 'complete') painted(); else addEventListener('load', painted);
  const log = probeLog;
  addEventListener('DOMContentLoaded', () => {
    log(`splash title ${document.title}`);
    const status = document.getElementById('st');
    new MutationObserver(() => {
      if (status.textContent !== 'Starting...') log(`splash says ${status.textContent}`);
    }).observe(status, { childList: true, characterData: true, subtree: true });
  });
})();
JS

start_velmo "$velmo"
echo "-- the splash never shows the toolkit's grey"
pictures=0
# Whether the splash's page has painted; until then each call takes a picture
# of the splash's centre and fails the test on the toolkit's grey.
splash_painted() {
  log_has '\[probe\] splash painted' && return 0
  find_window 460 280 || return 1
  local centre
  centre="$(import -silent -window root -crop "1x1+$((X + WIDTH / 2))+$((Y + HEIGHT / 2))" +repage \
    -depth 8 -format '%[hex:p{0,0}]' info: 2>/dev/null || true)"
  [[ -n "$centre" ]] || return 1
  pictures=$((pictures + 1))
  [[ "$centre" != "$toolkit_grey" ]] || fail "picture $pictures shows the toolkit's grey at the splash's centre"
  return 1
}
wait_until splash_painted 30 "the splash's page did not paint"
((pictures > 0)) || fail "no picture of the splash was taken before its page painted"
echo "$pictures pictures before the splash's page painted"

echo "-- the splash shows the start-up's texts"
wait_for_log '\[probe\] splash title VELMO Media Player' 10
wait_for_log '\[probe\] splash says .+' 30

echo "-- main is viewable inside the screen once it is said to be shown"
wait_for_log 'main window shown' 30
find_window 1280 760 || fail "main is not viewable"
((X >= 0 && Y >= 0 && X + WIDTH <= 1600 && Y + HEIGHT <= 1000)) || fail "main shows at ${X},${Y}, outside the screen"
echo "PASS"
