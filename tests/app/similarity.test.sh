#!/usr/bin/env bash
# Songs the player adds by itself, in the program. A music folder holds Rock
# songs of the 1980s near 120 BPM in 8A, a Christmas song of the same tempo
# and key, and Electronic songs of the late 2000s near 128 BPM in 5A. "Like
# this" on a playing Rock song appends Rock songs only and names what they
# share; after "Play" on one Electronic song, Endless mode adds Electronic
# songs by itself; a smart view saved in SMART VIEW stands in the tree and in
# settings.json.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
make_audio="$(realpath "$(dirname "$0")/../fixtures/make-audio")"
data="$XDG_DATA_HOME/com.velmo.player"
music="$DATA_HOME/music"
mkdir -p "$data" "$music"
printf '{"v":4,"libSource":"own","size":-1,"layout":%s}' "$QUIET_LAYOUT" >"$data/settings.json"

song() { # file seconds genre bpm key year artist title
  "$make_audio" "$music/$1.flac" "$2" "genre=$3" "BPM=$4" "INITIALKEY=$5" "date=$6" "artist=$7" "title=$8"
}
for i in 1 2 3 4 5 6; do
  song "rock$i" 20 Rock "$((118 + i % 4))" 8A "$((1982 + i))" "Rock Band $i" "Rock Song $i"
done
song xmas 20 Christmas 120 Am 1985 "Carol Singers" "Snow Bells"
for i in 1 2 3 4 5; do
  song "electro$i" 20 Electronic "$((126 + i % 3))" 5A "$((2004 + i))" "Synth Act $i" "Electro Song $i"
done

use_probe "$(cat "$(dirname "$0")/probes/wait.js")" <<'JS'
(() => {
  if (!['/', '/index.html'].includes(location.pathname)) return;
  window.__vel_test_reach_page = true;
  const vel = window.__vel;
  const log = probeLogAs('main');
  // Each step's wait names the step's test when it fails.
  const until = (test) => probeWaitFor(test, 30000, String(test));
  const rows = () => [...document.querySelectorAll('#lib .lb-row')];
  const status = () => document.getElementById('st')?.textContent ?? '';
  const button = (text) => [...document.querySelectorAll('#lib .lb-foot button')].find((b) => b.textContent === text);
  const play_only = (title) => {
    const row = rows().find((r) => r.querySelector('.c-t').textContent === title);
    row.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 }));
    dispatchEvent(new MouseEvent('mouseup', { button: 0 }));
    button('Play').click();
  };
  const run = async () => {
    const first = await until(() => document.querySelector('#lib .lf-dlg') || (rows().length && 'rows'));
    if (first !== 'rows') {
      await log(`opened ${first.querySelector('.lf-title').textContent}`);
      await vel.invoke('quit', {});
      return;
    }
    const page = await window.__vel_test_page;
    const state = () => page.webamp.store.getState();
    const playlist = () => state().playlist.trackOrder.map((id) => state().tracks[id]);
    await until(() => rows().length === 12);
    await log('listed 12');

    play_only('Rock Song 1');
    await until(() => state().media.status === 'PLAYING');
    button('Like this').click();
    await until(() => playlist().length > 1);
    const liked = playlist().slice(1).map((t) => t.title);
    await log(`liked ${liked.length} ${liked.every((t) => t.startsWith('Rock Song')) ? 'all rock' : liked.join(' | ')}; status ${status()}`);

    play_only('Electro Song 1');
    await until(() => state().media.status === 'PLAYING' && playlist().length === 1);
    const endless = await until(() => document.querySelector('.vel-endless'));
    endless.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 }));
    endless.dispatchEvent(new MouseEvent('mouseup', { bubbles: true, button: 0 }));
    await log(`endless ${localStorage.getItem('vel.keepGoing')} ${endless.classList.contains('on')}`);
    const added = await until(() => (/^Endless: added/.test(status()) ? status() : null));
    const titles = playlist().slice(1).map((t) => t.title);
    await log(`endless added ${titles.length} ${titles.every((t) => t.startsWith('Electro Song')) ? 'all electronic' : titles.join(' | ')}; status ${added}`);

    document.querySelector('#lib .lb-new-smart').click();
    const name = await until(() => document.querySelector('#lib .sv-dlg [data-field="name"]'));
    name.value = 'Probe Picks';
    const bpm = document.querySelector('#lib .sv-dlg [data-field="bpmMin"]');
    bpm.value = '125';
    [...document.querySelectorAll('#lib .sv-dlg button')].find((b) => b.textContent === 'Save').click();
    const line = await until(() => [...document.querySelectorAll('#lib .lb-tree .lb-node.current')].find((l) => l.textContent === 'Probe Picks'));
    await until(() => rows().length === 5);
    await log(`smart view ${line.dataset.node.startsWith('s:')} shows ${rows().length}`);
  };
  const run_logged = () => run().catch((e) => log(`failed: ${e.message}`));
  document.readyState === 'loading' ? addEventListener('DOMContentLoaded', run_logged) : run_logged();
})();
JS

# First start: no music folder, so MUSIC FOLDERS opens; the probe quits.
start_velmo "$velmo"
wait_for_log '\[probe:main\] opened MUSIC FOLDERS' 40
wait_until '! kill -0 "$VELMO_PID" 2>/dev/null' 20
kill_velmo
wait_until '[[ "$(sqlite3 "$data/library.db" "PRAGMA user_version;" 2>/dev/null)" == 2 ]]' 10
sqlite3 "$data/library.db" "INSERT INTO roots (path) VALUES ('$music');"

# Second start: the folder is scanned and listed.
start_velmo "$velmo"
wait_for_log '\[probe:main\] listed 12' 60
wait_for_log '\[probe:main\] liked [0-9]+ all rock; status Added [0-9]+ like "Rock Song 1" \(Rock · ~119 BPM · 8A · 1980s\)' 30
wait_for_log '\[probe:main\] endless 1 true' 20
wait_for_log '\[probe:main\] endless added [1-4] all electronic; status Endless: added [1-4] like "Electro Song 1" \(Electronic · ~127 BPM · 5A · 2000s\)' 30
wait_for_log '\[probe:main\] smart view true shows 5' 20
wait_until 'grep -q "\"name\":\"Probe Picks\",\"bpmMin\":125" "$data/settings.json"' 20
echo "PASS"
