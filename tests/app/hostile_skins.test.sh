#!/usr/bin/env bash
# Skin files that stopped the player: a 3 MB zip bomb (a 3 GB PLEDIT.TXT),
# a cut-off download, and the files that got past the first vetting (an
# 18000 x 18000 MAIN.BMP as an entry the end record does not count or behind
# a 64-bit directory, an animated cursor of 10,000 steps, a 1 x 1 GIF screen
# holding a 12000 x 12000 frame, an AVIF of 16000 x 16000, a REGION.TXT of
# 400,000 triangles stored as it is), chosen from SKIN, are refused with a
# notice naming them while the EMBER theme stays, and the web view's
# processes stay far from the gigabytes they would take. An alert from page
# code is answered by the program (logged) and never stops the page. The
# next start is normal; a start on a bad skin stored by an older version
# shows the player on the base skin and forgets the choice. A stored skin
# that never shows gives way to the base skin 20 s after its load began,
# with a notice naming it, and is forgotten after two such starts.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

make_skins_folder
hostile="$(dirname "$0")/fakes/hostile-skin.mjs"
declare -A refusals=(
  [Bomb]='PLEDIT.TXT inside it unpacks to more than 8 MB'
  [Cut]='it is not a complete zip file'
  [Hidden]='it holds data its zip directory does not list'
  [Zip64]='it is a zip in a form skins never use'
  [Cursor]="its cursor NORMAL.CUR has 10000 steps, far more than a cursor's"
  [Gif]="its picture MAIN.BMP is 12000 x 12000 pixels, far larger than a skin's"
  [Avif]='its picture MAIN.BMP is in a format skins never use'
  [Region]="its REGION.TXT is 7813 KB, far more than a skin's text"
)
names=(Bomb Cut Hidden Zip64 Cursor Gif Avif Region)
for name in "${names[@]}"; do
  node "$hostile" "${name,,}" "$skins/$name.wsz"
done

write_settings() {
  SKIN="$1" node -e 'process.stdout.write(JSON.stringify({
    v: 4, libOpen: false, skin: process.env.SKIN, layout: JSON.parse(process.env.QUIET_LAYOUT),
  }))' >"$data/settings.json"
}

# The resident memory of the program's processes, its web views' included, in MB.
memory_mb() {
  local total=0 pid kb
  for pid in $VELMO_PID $(pgrep -P "$VELMO_PID" || true); do
    kb="$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)"
    total=$((total + ${kb:-0}))
  done
  echo $((total / 1024))
}

use_probe "$(cat "$(dirname "$0")/probes/wait.js")" "const SKINS = $(node -e 'console.log(JSON.stringify(process.argv[1]))' "$skins");" \
  "const NAMES = $(node -e 'console.log(JSON.stringify(process.argv.slice(1)))' "${names[@]}");" <<'JS'
(() => {
  if (!probeOnMainPage) return;
  globalThis.__vel_test_reach_page = true;
  const log = probeLog;
  const select = () => document.querySelector('#bar select.skin');
  const playlist_colour = () => getComputedStyle(document.querySelector('#webamp #playlist-window')).color;
  const run = async () => {
    await probeWaitFor(() => window.__vel_test_page, 60000, 'the page');
    await window.__vel_test_page;
    await probeWaitFor(() => [...(select()?.options ?? [])].some((o) => o.value.endsWith('/Bomb.wsz')), 30000, 'the skin menu');
    for (const name of NAMES) {
      select().value = `${SKINS}/${name}.wsz`;
      select().dispatchEvent(new Event('change'));
      const notice = await probeWaitFor(() => {
        const text = document.getElementById('vel-notice')?.textContent ?? '';
        return text.startsWith(`Couldn't load the skin ${name}`) && text;
      }, 60000, `the notice for ${name}`);
      await log(`refused ${name}: ${notice} | select ${select().value} | colour ${playlist_colour()}`);
    }
    // Page code that still calls the web view's alert goes on at once.
    alert('a raw alert');
    await log('after the alert');
  };
  addEventListener('load', () => run().catch((e) => log(`failed: ${e.message}`)));
})();
JS

write_settings vel:ember
start_velmo "$velmo"
wait_for_log 'main window shown' 30
for name in "${names[@]}"; do
  quoted="$(regex_quote "Couldn't load the skin $name - ${refusals[$name]}. The skin stays as it was.")"
  wait_for_log "\[probe\] refused $name: $quoted \| select vel:ember \| colour rgb\(224, 97, 0\)" 60
  mb="$(memory_mb)"
  echo "memory after $name: $mb MB"
  ((mb < 1500)) || fail "the program holds $mb MB after refusing $name"
done
quoted_bomb="$(regex_quote "Couldn't load the skin Bomb - ${refusals[Bomb]}. VELMO started with its own skin.")"
wait_for_log 'main page: script alert answered without showing it: a raw alert' 10
wait_for_log '\[probe\] after the alert' 10
log_has '\[probe\] failed' && fail "the probe failed"
grep -q '"skin":"vel:ember"' "$data/settings.json" || fail "the stored skin changed: $(cat "$data/settings.json")"
kill_velmo

# The next start: the player appears in the theme it had.
use_probe <<'JS'
(() => {
  if (!probeOnMainPage) return;
  const check = () => {
    const list = document.querySelector('#webamp #playlist-window');
    if (!list || !document.getElementById('webamp-skin')) return setTimeout(check, 100);
    probeLog(`colour ${getComputedStyle(list).color}`);
  };
  addEventListener('load', check);
})();
JS
rm -f "$(log_file)"
start_velmo "$velmo"
wait_for_log 'main window shown' 30
wait_for_log '\[probe\] colour rgb\(224, 97, 0\)' 30
kill_velmo

# A bomb stored as the skin by an older version: the player appears on the
# base skin, says why and that it started with its own skin, and forgets
# the choice.
use_probe "$(cat "$(dirname "$0")/probes/start-notice.js")" <<<'probeLogStartNotice();'
write_settings "$skins/Bomb.wsz"
rm -f "$(log_file)"
start_velmo "$velmo"
wait_for_log 'main window shown' 30
wait_for_log "\[probe\] colour rgb\(0, 224, 0\) \| $quoted_bomb" 30
wait_until 'grep -q "\"skin\":\"\"" "$data/settings.json"' 15 "the bad skin is still stored: $(cat "$data/settings.json")"
kill_velmo

# A stored skin whose file never arrives (its download is held by the
# probe): 20 s after its load began the player shows on the base skin
# with a notice naming it, and the choice is kept for the next start; after
# a second such start it is forgotten.
use_probe <<'JS'
(() => {
  if (!probeOnMainPage) return;
  const fetch_now = window.fetch;
  window.fetch = (url, ...rest) => (String(url).includes('Stuck.wsz') && !String(url).includes('probe'))
    ? new Promise(() => {}) : fetch_now.call(window, url, ...rest);
  const check = () => {
    const notice = document.getElementById('vel-notice')?.textContent ?? '';
    const list = document.querySelector('#webamp #playlist-window');
    if (!list || !notice.includes('Stuck')) return setTimeout(check, 100);
    probeLog(`colour ${getComputedStyle(list).color} at ${Math.round(performance.now() / 1000)} s | ${notice}`);
  };
  addEventListener('load', check);
})();
JS
cp "$skins/Bomb.wsz" "$skins/Stuck.wsz"
write_settings "$skins/Stuck.wsz"
for start in first second; do
  rm -f "$(log_file)"
  start_velmo "$velmo"
  if [[ $start == first ]]; then
    wait_for_log "\[probe\] colour rgb\(0, 224, 0\) at ([2-9][0-9]|[0-9]{3,}) s \| The skin Stuck did not show within 20 s, so VELMO started with its own skin this time\." 90
    grep -q '"skin":".*Stuck.wsz"' "$data/settings.json" || fail "the skin was forgotten after one start: $(cat "$data/settings.json")"
  else
    wait_for_log "\[probe\] colour rgb\(0, 224, 0\) at ([2-9][0-9]|[0-9]{3,}) s \| The skin Stuck did not show at two starts in a row, so VELMO went back to its own skin\." 90
    wait_until 'grep -q "\"skin\":\"\"" "$data/settings.json"' 15 "the stuck skin is still stored: $(cat "$data/settings.json")"
  fi
  kill_velmo
done
echo "PASS"
