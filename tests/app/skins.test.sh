#!/usr/bin/env bash
# Started on the EMBER theme with HD on, the program draws the own-skin
# chrome and the HD engine's redrawn sprites: the probe logs the body
# classes, the HD style element's place and its main-window rule, and the
# theme's lamp colour. A screenshot of the player in HD is kept beside the
# program under screenshots/skins_hd.png.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager
shots="$(screenshots_folder)"

data="$DATA_HOME/com.velmo.player"
mkdir -p "$data"
node -e 'process.stdout.write(JSON.stringify({
  v: 4, libSource: "dv", skin: "vel:ember", hd: true, layout: JSON.parse(process.env.QUIET_LAYOUT),
}))' >"$data/settings.json"

use_probe <<'JS'
(() => {
  if (!['/', '/index.html'].includes(location.pathname)) return;
  const log = probeLog;
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  const check = async () => {
    const hd = document.getElementById('vel-hd');
    if (!document.body.classList.contains('hd') || !hd?.textContent) return setTimeout(check, 100);
    await frame();
    await frame();
    const styles = document.head.querySelectorAll('style');
    const main = hd.textContent.split('\n').find((line) => /^#webamp #main-window \{/.test(line)) ?? 'none';
    log(`body ${[...document.body.classList].filter((c) => c === 'velc' || c === 'hd').map((c) => `body.${c}`).join(' ')}`);
    log(`last style ${styles[styles.length - 1].id}`);
    log(`main rule ${main.replace(/url\([^)]*\)/, 'url(...)')}`);
    log(`--ac-00ff3c ${document.documentElement.style.getPropertyValue('--ac-00ff3c')}`);
  };
  addEventListener('load', check);
})();
JS

start_velmo "$velmo"
wait_for_log 'main window shown' 30
wait_for_log '\[probe\] body body\.velc body\.hd' 60
wait_for_log '\[probe\] last style vel-hd' 5
wait_for_log '\[probe\] main rule #webamp #main-window \{background-image: url\(\.\.\.\); background-size: 275px 116px;\}' 5
wait_for_log '\[probe\] --ac-00ff3c #ff6e00' 5

# The theme's lamp colour lights the player on screen once the redrawn
# sprites show.
shot="$shots/skins_hd.png"
shoot_main_window_until_lit "$shot" '#FF6E00' 8% 15 ||
  { echo "FAIL: the player does not show the EMBER theme"; show_output; exit 1; }
echo "screenshot: $shot ($LIT pixels near the lamp colour)"
echo "PASS"
