#!/usr/bin/env bash
# The playlist window's buttons in the running program, clicked the way a
# user clicks them: with the main window focused, one click on ADD, and
# later one on LIST, opens that menu; clicks on the strip's endless button,
# where the closed menus' tall bars stand, open none of the player's menus
# and leave the main window focused.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager

songs="$DATA_HOME/songs"
tone_songs "$songs" 5 first second
data="$XDG_DATA_HOME/com.velmo.player"
mkdir -p "$data"
SONGS="$songs" node -e '
  const dir = process.env.SONGS;
  process.stdout.write(JSON.stringify({
    v: 4, libSource: "dv", size: -1, libOpen: false,
    playlist: ["first", "second"].map((n) => ({ p: `${dir}/${n} song.wav`, t: n })),
    layout: JSON.parse(process.env.QUIET_LAYOUT),
  }));' >"$data/settings.json"

# Logs the page points to click ("points ...", again whenever the windows
# move), and after every click what it did: its target, the player's open
# menus and its focused window.
use_probe <<'JS'
(() => {
  if (!['/', '/index.html'].includes(location.pathname)) return;
  const log = probeLog;
  const centre = (el) => {
    const r = el.getBoundingClientRect();
    return `${Math.round(r.x + r.width / 2)},${Math.round(r.y + r.height / 2)}`;
  };
  const q = (sel) => document.querySelector(`#webamp ${sel}`);
  const watch = () => {
    const endless = q('#vel-plctl [data-k="endless"]');
    if (!endless || !q('#playlist-add-menu') || !q('#main-window')) return setTimeout(watch, 100);
    let said = '';
    const report = () => {
      const main = q('#main-window').getBoundingClientRect();
      const points = `main ${Math.round(main.x + 150)},${Math.round(main.y + 3)} add ${centre(q('#playlist-add-menu'))}` +
        ` list ${centre(q('#playlist-list-menu'))} endless ${centre(q('#vel-plctl [data-k="endless"]'))}`;
      if (points !== said) log(`points ${points}`);
      said = points;
    };
    report();
    setInterval(report, 200);
    addEventListener('click', (e) => {
      const what = e.target.id || e.target.className?.baseVal || e.target.className || e.target.tagName;
      setTimeout(() => {
        const open = [...document.querySelectorAll('#webamp .playlist-menu.selected')].map((m) => m.id).join(',');
        log(`click ${what} open=${open} focus=${q('.window.selected')?.id ?? ''}`);
      }, 100);
    }, true);
  };
  addEventListener('DOMContentLoaded', watch);
})();
JS

start_velmo "$velmo"
wait_for_log '\[probe\] points ' 40
# The windows take their places once the page has laid them out.
wait_for_log 'main window shown' 30
focus_main_window

point() { grep -E '\[probe\] points ' "$(log_file)" | tail -1 | sed -E "s/.* $1 ([0-9]+),([0-9]+).*/\1 \2/"; }
clicks() { grep -c '\[probe\] click ' "$(log_file)" || true; }
# Clicks page point $1 of the main window once and waits until the probe
# has told what the click did.
click_at() {
  local x y before; read -r x y <<<"$(point "$1")"; before="$(clicks)"
  eval "$(xdotool getwindowgeometry --shell "$main")"
  xdotool mousemove --sync $((X + x)) $((Y + y)) click 1
  wait_until "(( \$(clicks) > $before ))" 10
  grep '\[probe\] click ' "$(log_file)" | tail -1
}

echo "-- one click on ADD with the main window focused opens it"
click_at main | grep -q 'focus=main-window$' || fail "the main window did not take the focus"
click_at add | grep -q 'open=playlist-add-menu ' || fail "one click on ADD did not open it"

echo "-- clicks on the endless button reach none of the player's menus"
click_at main >/dev/null
for _ in 1 2 3 4 5; do
  said="$(click_at endless)"
  [[ "$said" == *'open= focus=main-window' ]] || fail "a click on the endless button reached the player: $said"
done

echo "-- one click on LIST opens it"
click_at main >/dev/null
click_at list | grep -q 'open=playlist-list-menu ' || fail "one click on LIST did not open it"
echo "PASS"
