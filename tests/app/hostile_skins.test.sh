#!/usr/bin/env bash
# Skin files that stopped the player: a 3 MB zip bomb (a 3 GB PLEDIT.TXT)
# and a cut-off download, chosen from SKIN, are refused with a notice naming
# them while the EMBER theme stays, and the web view's processes stay far
# from the gigabytes a bomb unpacked would take. An alert from page code is
# answered by the program (logged) and never stops the page. The next start
# is normal; a start on a bad skin stored by an older version shows the
# player on the base skin and forgets the choice.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

data="$DATA_HOME/com.velmo.player"
skins="$data/Skins"
mkdir -p "$skins"
hostile="$(dirname "$0")/fakes/hostile-skin.mjs"
node "$hostile" bomb "$skins/Bomb.wsz"
node "$hostile" cut "$skins/Cut.wsz"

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

use_probe "$(cat "$(dirname "$0")/probes/wait.js")" "const SKINS = $(node -e 'console.log(JSON.stringify(process.argv[1]))' "$skins");" <<'JS'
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
    for (const name of ['Bomb', 'Cut']) {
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
quoted_bomb="$(regex_quote "Couldn't load the skin Bomb - PLEDIT.TXT inside it unpacks to more than 8 MB. The skin stays as it was.")"
wait_for_log "\[probe\] refused Bomb: $quoted_bomb \| select vel:ember \| colour rgb\(224, 97, 0\)" 60
mb="$(memory_mb)"
echo "memory after the bomb: $mb MB"
((mb < 1500)) || fail "the program holds $mb MB after refusing the bomb"
wait_for_log "\[probe\] refused Cut: Couldn't load the skin Cut - it is not a complete zip file\. .* \| select vel:ember \| colour rgb\(224, 97, 0\)" 60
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
# base skin, says why, and forgets the choice.
use_probe <<'JS'
(() => {
  if (!probeOnMainPage) return;
  const check = () => {
    const notice = document.getElementById('vel-notice')?.textContent ?? '';
    const list = document.querySelector('#webamp #playlist-window');
    if (!list || !notice) return setTimeout(check, 100);
    probeLog(`colour ${getComputedStyle(list).color} | ${notice}`);
  };
  addEventListener('load', check);
})();
JS
write_settings "$skins/Bomb.wsz"
rm -f "$(log_file)"
start_velmo "$velmo"
wait_for_log 'main window shown' 30
wait_for_log "\[probe\] colour rgb\(0, 224, 0\) \| $quoted_bomb" 30
wait_until 'grep -q "\"skin\":\"\"" "$data/settings.json"' 15 "the bad skin is still stored: $(cat "$data/settings.json")"
echo "PASS"
