#!/usr/bin/env bash
# The lyrics panel in the program, against the fake lyrics service on
# loopback: it opens at start as it was left, shows the ".lrc" lying beside
# the playing song and moves its mark along the lines; GET on a song without
# lyrics saves "<song>.lrc" beside it and shows the lines; MUSIC hands the
# lyrics site's address, artist and title encoded, to the desktop; POP OUT
# opens the "Lyrics" window, whose page shows the playing song.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

start_fake lyrics.mjs
export VELMO_TEST_LYRICS_BASE="http://127.0.0.1:$(head -1 "$DATA_HOME/fake.txt")"

songs="$DATA_HOME/songs"
tone_songs "$songs" 30 first second
printf '[00:00.00]alpha\n[00:01.00]beta\n[00:02.00]gamma\n[00:03.00]delta\n[00:04.00]epsilon\n' >"$songs/first song.lrc"

data="$XDG_DATA_HOME/com.velmo.player"
mkdir -p "$data"
# The library source is the DJ software's, so no music-folder question opens.
SONGS="$songs" node -e '
  const dir = process.env.SONGS;
  process.stdout.write(JSON.stringify({
    v: 4, size: -1, libSource: "dv", lyr: { on: true },
    playlist: ["first", "second"].map((n) => ({ p: `${dir}/${n} song.wav`, t: n, a: "Band & Co" })),
    current: 0,
    layout: JSON.parse(process.env.QUIET_LAYOUT),
  }));' >"$data/settings.json"

use_probe "$(cat "$(dirname "$0")/probes/wait.js")" <<'JS'
(() => {
  const log = probeLog;
  const panel = () => document.querySelector('vel-lyr');
  const title = () => panel()?.querySelector('.lyr-title')?.textContent ?? '';
  const lines = () => [...(panel()?.querySelectorAll('.lyr-line') ?? [])].map((l) => l.textContent);
  const cur = () => panel()?.querySelector('.lyr-line.cur')?.textContent ?? '';
  const press = (label) => [...panel().querySelectorAll('button')].find((b) => b.textContent === label).click();

  if (location.pathname === '/lyrics.html') {
    addEventListener('load', async () => {
      try {
        const shown = await probeWaitFor(() => title() !== 'LYRICS' && title(), 30000, 'a song in the pop-out');
        log(`popout shows ${shown}`);
      } catch (e) {
        log(`failed: ${e.message}`);
      }
    });
    return;
  }
  if (location.pathname !== '/' && location.pathname !== '/index.html') return;
  const mouse = (el, type) => {
    const box = el.getBoundingClientRect();
    el.dispatchEvent(new MouseEvent(type, {
      bubbles: true, cancelable: true, view: window, button: 0,
      clientX: box.left + Math.min(20, box.width / 2), clientY: box.top + box.height / 2,
    }));
  };
  const play = (row) => {
    for (const type of ['mousedown', 'mouseup', 'click', 'dblclick']) mouse(probeRows()[row], type);
  };

  addEventListener('load', async () => {
    try {
      await probeWaitFor(() => panel() && !panel().hidden && probeRows().length === 2, 30000, 'the open panel');
      log('panel open at start');
      play(0);
      await probeWaitFor(() => lines().length === 5, 20000, 'the stored lines');
      log(`lines of ${title()}: ${lines().join('|')}`);
      const first = await probeWaitFor(cur, 20000, 'a current line');
      const next = await probeWaitFor(() => cur() !== first && lines().indexOf(cur()) > lines().indexOf(first) && cur(), 20000, 'the mark moving on');
      log(`cur moved from ${first} to ${next}`);

      play(1);
      await probeWaitFor(() => panel().textContent.includes('No lyrics for this song on this computer yet.'), 20000, 'no lyrics');
      press('GET');
      await probeWaitFor(() => lines().length, 20000, 'fetched lines');
      log(`fetched for ${title()}: ${lines().join('|')}`);
      press('MUSIC');
      log('music pressed');
      press('POP OUT');
      log(`popped out, panel hidden ${panel().hidden}`);
    } catch (e) {
      log(`failed: ${e.message}; the panel shows "${title()}": ${panel()?.querySelector('.lyr-body')?.textContent}`);
    }
  });
})();
JS

start_velmo "$velmo"
wait_for_log '\[probe\] panel open at start' 40
wait_for_log '\[probe\] lines of Band & Co - first: alpha\|beta\|gamma\|delta\|epsilon$' 20
wait_for_log '\[probe\] cur moved from [a-z]+ to [a-z]+$' 20
wait_for_log '\[probe\] (fetched for|failed)' 30
log_has '\[probe\] fetched for Band & Co - second: second one\|two$' || fail "$(grep '\[probe\]' "$(log_file)")"
[[ "$(cat "$songs/second song.lrc")" == $'[00:01.00] second one\r\n[00:02.00] two' ]] ||
  fail "second song.lrc holds $(od -c "$songs/second song.lrc")"

wait_for_log '\[probe\] music pressed' 10
wait_until '[[ -s "$DATA_HOME/opened.txt" ]]' 10
grep -qxF 'https://www.google.com/search?q=Band%20%26%20Co+second+lyrics' "$DATA_HOME/opened.txt" ||
  fail "MUSIC opened $(cat "$DATA_HOME/opened.txt")"

wait_for_log '\[probe\] popped out, panel hidden true' 10
wait_for_window 'Lyrics' 20
wait_for_log '\[probe\] popout shows Band & Co - second$' 20
if grep -q '\[probe\] failed' "$(log_file)"; then show_output; exit 1; fi
kill_velmo
echo "PASS"
