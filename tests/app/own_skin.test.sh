#!/usr/bin/env bash
# A first start shows the player in our base skin: the library loads the
# program's own .wsz (its skin style element exists only for a loaded skin
# file, and the playlist takes that skin's text colour), and the window on
# screen shows the skin's lamp colour. A screenshot of the main window is
# kept beside the program under screenshots/own_skin.png.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager
shots="$(screenshots_folder)"

use_probe <<'JS'
(() => {
  if (!['/', '/index.html'].includes(location.pathname)) return;
  const log = probeLog;
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  const playlist = () => document.querySelector('#webamp #playlist-window');
  const check = async () => {
    if (!document.getElementById('webamp-skin') || !playlist()) return setTimeout(check, 100);
    const colour = getComputedStyle(playlist()).color;
    if (colour !== 'rgb(0, 224, 0)') return setTimeout(check, 100);
    await frame();
    await frame();
    log(`skin style webamp-skin loaded, playlist colour ${colour}`);
  };
  addEventListener('load', check);
})();
JS

start_velmo "$velmo"
wait_for_log 'main window shown' 30
wait_for_log '\[probe\] skin style webamp-skin loaded, playlist colour rgb\(0, 224, 0\)' 30

# The base skin's lamp colour, #00FF3C, lights the time display's colon and
# the maker's mark: wait until the screen shows it inside the main window.
shot="$shots/own_skin.png"
shoot_main_window_until_lit "$shot" '#00FF3C' 0% 5 ||
  { echo "FAIL: the main window does not show the base skin"; show_output; exit 1; }
echo "screenshot: $shot ($LIT pixels of the lamp colour)"
cat "$(log_file)"; echo "PASS"
