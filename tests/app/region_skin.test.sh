#!/usr/bin/env bash
# A skin whose REGION.TXT cuts the main window's top-right corner keeps its
# buttons in Fill and in Double: real clicks on Previous, Play, Pause, Stop,
# Next and Shuffle reach those buttons and play, pause and stop the song,
# while a click in the cut corner passes the window by. A screenshot of the
# player in each size is kept beside the program under
# screenshots/region_skin_<size>.png.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager
shots="$(screenshots_folder)"

data="$XDG_DATA_HOME/com.velmo.player"
mkdir -p "$data/Skins"
skin="$data/Skins/Cut Corner.wsz"
# The base skin's pictures with a main window shaped by REGION.TXT: its top
# right corner cut off by a 20-pixel diagonal.
root="$(realpath "$(dirname "$0")/../..")"
ROOT="$root" node --input-type=module -e '
  import { readFileSync, writeFileSync } from "node:fs";
  const { unzip, zip } = await import(`${process.env.ROOT}/tools/skin-gen/zip.mjs`);
  const entries = unzip(readFileSync(`${process.env.ROOT}/web/skins/VELMO.wsz`)).filter(([name]) => name.toUpperCase() !== "REGION.TXT");
  const region = "[Normal]\r\nNumPoints=5\r\nPointList=0,0, 255,0, 275,20, 275,116, 0,116\r\n";
  writeFileSync(process.argv[1], zip([...entries, ["REGION.TXT", Buffer.from(region)]]));
' "$skin"
tone_songs "$DATA_HOME/songs" 30 tone
SKIN="$skin" SONG="$DATA_HOME/songs/tone song.wav" node -e 'process.stdout.write(JSON.stringify({
  v: 4, libSource: "dv", libOpen: false, size: 0, skin: process.env.SKIN, backdrop: "off",
  layout: { main: { position: { top: 0, left: 0 } }, equalizer: { position: { top: 116, left: 0 }, closed: true },
    playlist: { position: { top: 232, left: 0 }, closed: true }, milkdrop: { position: { top: 0, left: 275 }, closed: true } },
  playlist: [{ p: process.env.SONG, t: "TONE" }],
}))' >"$data/settings.json"

# Logs the screen points to click in each size ("points <size> <name> x,y
# ..."), once the player shows the shaped skin and its layout has settled,
# and after every click the button it reached and the player's state. Once
# the test has clicked every point, the next size is chosen from SIZE.
use_probe "$(cat "$(dirname "$0")/probes/wait.js")" <<'JS'
(() => {
  if (!probeOnMainPage) return;
  const log = probeLog;
  const BUTTONS = ['previous', 'play', 'pause', 'stop', 'next', 'shuffle'];
  const q = (sel) => document.querySelector(`#webamp #main-window ${sel}`);
  const state = () => {
    const s = document.querySelector('#webamp #main-window');
    return ['play', 'pause', 'stop'].find((c) => s.classList.contains(c)) ?? 'none';
  };
  let clicks = 0;
  addEventListener('click', (e) => {
    clicks++;
    const reached = e.target instanceof Element ? e.target.closest('#main-window [id]')?.id ?? 'outside' : 'outside';
    // A transport button is logged once the player has taken its state
    // (or has not within 10 s); any other click at once.
    const settled = ['play', 'pause', 'stop'].includes(reached)
      ? probeWaitFor(() => state() === reached, 10000, `the ${reached} state`).catch(() => {})
      : Promise.resolve();
    settled.then(() => log(`click ${reached} ${state()}`));
  }, true);
  // WebKitGTK answers an element's box under a CSS zoom in its own unzoomed
  // pixels: scaled by the zoom it is drawn at, it is where the page shows it.
  const zoom = (el) => {
    let z = 1;
    for (let at = el; at; at = at.parentElement) z *= parseFloat(getComputedStyle(at).zoom) || 1;
    return z;
  };
  const answers_unzoomed = () => {
    const outer = document.createElement('div');
    outer.style.cssText = 'position:absolute;left:0;top:0;zoom:2;visibility:hidden';
    outer.append(Object.assign(document.createElement('div'), { style: 'width:10px;height:10px' }));
    document.body.append(outer);
    const unzoomed = Math.round(outer.firstChild.getBoundingClientRect().width) === 10;
    outer.remove();
    return unzoomed;
  };
  const points = () => {
    const scale = (el) => (answers_unzoomed() ? zoom(el) : 1);
    const at = (el, fx, fy) => {
      const r = el.getBoundingClientRect();
      const k = scale(el);
      return `${Math.round((r.x + r.width * fx) * k)},${Math.round((r.y + r.height * fy) * k)}`;
    };
    const main = q('');
    // The corner point lies 3 skin pixels in from the top and right edges.
    const corner = at(main, 1 - 3 / 275, 3 / 116);
    return [...BUTTONS.map((b) => `${b} ${at(q(`#${b}`), 0.5, 0.5)}`), `corner ${corner}`].join(' ');
  };
  async function run() {
    await probeWaitFor(() => document.querySelector('svg clipPath#mainWindowClipPath polygon') && q('#play'), 60000, 'the shaped skin');
    for (const [size, label] of [['0', 'fill'], ['2', 'double']]) {
      const select = document.querySelector('#bar select.size');
      if (select.value !== size) {
        select.value = size;
        select.dispatchEvent(new Event('change'));
      }
      const seen = clicks;
      await log(`points ${label} ${await probeWaitStable(points, 1000, 20000, 'a settled layout')}`);
      await probeWaitFor(() => clicks >= seen + BUTTONS.length + 1, 120000, 'the clicks');
      await probePause();
    }
  }
  addEventListener('load', () => run().catch((e) => log(`failed: ${e.message}`)));
})();
JS

start_velmo "$velmo"
wait_for_log 'main window shown' 60
focus_main_window

clicks() { grep -c '\[probe\] click ' "$(log_file)" || true; }
# Clicks page point $1,$2 of the main window and prints what the click reached.
click_at() {
  local before; before="$(clicks)"
  eval "$(xdotool getwindowgeometry --shell "$main")"
  xdotool mousemove --sync $((X + $1)) $((Y + $2)) click 1
  wait_until "(( \$(clicks) > $before ))" 10 "the click at $1,$2 reached nothing on the page"
  grep '\[probe\] click ' "$(log_file)" | tail -1 | sed 's/.*\[probe\] click //'
}

# The button, and the player's state after the click, for each button.
declare -A expect=(
  [previous]='previous' [play]='play play' [pause]='pause pause' [stop]='stop stop' [next]='next' [shuffle]='shuffle'
)
for size in fill double; do
  echo "-- $size"
  wait_for_log "\[probe\] (points $size |failed)" 60
  log_has "\[probe\] points $size " || fail "no points for $size"
  line="$(grep -o "\[probe\] points $size .*" "$(log_file)" | tail -1)"
  read -ra words <<<"${line#*points $size }"
  eval "$(xdotool getwindowgeometry --shell "$main")"
  import -silent -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$shots/region_skin_$size.png"
  for ((i = 0; i < ${#words[@]}; i += 2)); do
    name="${words[i]}"
    IFS=, read -r x y <<<"${words[i + 1]}"
    said="$(click_at "$x" "$y")"
    echo "$name at $x,$y: $said"
    if [[ "$name" == corner ]]; then
      [[ "$said" == outside* ]] || fail "in $size, a click in the cut corner reached the main window: $said"
    else
      [[ "$said" == "${expect[$name]}"* ]] || fail "in $size, a click on $name reached $said"
    fi
  done
done
echo "PASS"
