#!/usr/bin/env bash
# The library browser in the program. A first start on an empty data folder
# opens MUSIC FOLDERS. Then a music folder goes into library.db and the next
# start scans and lists its songs, a hostile title as plain text; a song
# copied into a new subfolder shows after the watcher's reload with no input;
# "Move to Trash..." on a row, confirmed, moves the file to the Trash, takes
# its row out and writes its "D" line for the DJ program.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
# GIO picks the Trash by the home folder's device and caches the data folder
# at first use: both are set before the program starts.
export HOME="$DATA_HOME/home"
make_audio="$(realpath "$(dirname "$0")/../fixtures/make-audio")"
own_db="$DATA_HOME/com.velmo.player/library.db"
music="$DATA_HOME/music"
hostile='<img src=x onerror=alert(1)>'
mkdir -p "$HOME" "$music"
"$make_audio" "$music/hostile.mp3" 1 "title=$hostile" "artist=Band"
"$make_audio" "$music/doomed.mp3" 1 "title=Doomed" "artist=Band"
"$make_audio" "$DATA_HOME/later.mp3" 1 "title=Came Later" "artist=Band"

use_probe "$(cat "$(dirname "$0")/probes/wait.js")" <<'JS'
(() => {
  if (!['/', '/index.html'].includes(location.pathname)) return;
  const vel = window.__vel;
  const log = probeLogAs('main');
  // Each step's wait names the step's test when it fails.
  const until = (test) => probeWaitFor(test, 30000, String(test));
  const titles = () => [...document.querySelectorAll('#lib .lb-row .c-t')].map((c) => c.textContent);
  const row_of = (title) => [...document.querySelectorAll('#lib .lb-row')].find((r) => r.querySelector('.c-t').textContent === title);
  const run = async () => {
    const first = await until(() => document.querySelector('#lib .lf-dlg') || (titles().length && 'rows'));
    if (first !== 'rows') {
      await log(`opened ${first.querySelector('.lf-title').textContent}`);
      await vel.invoke('quit', {});
      return;
    }
    await until(() => titles().length === 2);
    const hostile = '<img src=x onerror=alert(1)>';
    await log(`listed ${titles().length}, hostile title as text ${titles().includes(hostile) && !document.querySelector('#lib img')}`);
    await until(() => titles().includes('Came Later'));
    await log('watched in');
    // A press draws the rows anew, so the menu's click goes to the new row.
    row_of('Doomed').dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 2 }));
    row_of('Doomed').dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, button: 2, clientX: 300, clientY: 300 }));
    const item = await until(() => [...document.querySelectorAll('.lb-menu .item')].find((i) => i.textContent === 'Move to Trash...'));
    item.click();
    (await until(() => document.querySelector('.te-wrap .te-danger'))).click();
    await until(() => !row_of('Doomed'));
    await log(`trashed, left ${titles().sort().join(' | ').replace(hostile, 'HOSTILE')}`);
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
wait_until '[[ "$(sqlite3 "$own_db" "PRAGMA user_version;" 2>/dev/null)" == 2 ]]' 10
sqlite3 "$own_db" "INSERT INTO roots (path) VALUES ('$music');"

# Second start: the folder is scanned and listed.
start_velmo "$velmo"
wait_for_log '\[probe:main\] listed 2, hostile title as text true' 60
mkdir "$music/new"
cp "$DATA_HOME/later.mp3" "$music/new/later.mp3"
wait_for_log '\[probe:main\] watched in' 60
wait_for_log '\[probe:main\] trashed, left HOSTILE \| Came Later' 30
[[ -f "$XDG_DATA_HOME/Trash/files/doomed.mp3" ]] || fail "not in the Trash: $(ls -R "$XDG_DATA_HOME/Trash" 2>&1)"
[[ ! -e "$music/doomed.mp3" ]] || fail "the file is still in the music folder"
grep -qxF "D	$music/doomed.mp3" "$XDG_DATA_HOME/com.velmo.player/dv_sync.txt" || fail "no D line: $(cat "$XDG_DATA_HOME/com.velmo.player/dv_sync.txt" 2>&1)"
echo "PASS"
