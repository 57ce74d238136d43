#!/usr/bin/env bash
# The playlist in the program: the second of three songs plays, is highlighted
# and taken out with the player's own "remove selected" entry; it plays on,
# and when it ends the third starts. The LIST menu's save entry opens SAVE
# PLAYLIST, which writes the two remaining songs into the DJ program's
# playlists folder; LOAD PLAYLIST adds them to the end (four songs). A
# screenshot of the open load dialog is kept beside the program.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
# The main window is only shown on screen under a window manager.
start_window_manager

songs="$DATA_HOME/songs"
tone_songs "$songs" 6 first second third

data="$XDG_DATA_HOME/com.velmo.player"
playlists="$XDG_DATA_HOME/com.dravik.dj/playlists"
shots="$(dirname "$velmo")/test-shots"
mkdir -p "$data" "$shots"
# Gapless (no crossfade), so the third song starts as the second ends.
SONGS="$songs" node -e '
  const dir = process.env.SONGS;
  process.stdout.write(JSON.stringify({
    v: 4, libSource: "dv", xfade: 0,
    playlist: ["first", "second", "third"].map((n) => ({ p: `${dir}/${n} song.wav`, t: n })),
    current: 0,
    layout: JSON.parse(process.env.QUIET_LAYOUT),
  }));' >"$data/settings.json"

use_probe "$(cat "$(dirname "$0")/probes/wait.js")" <<'JS'
(() => {
  if (location.pathname !== '/' && location.pathname !== '/index.html') return;
  const vel = window.__vel;
  const log = probeLog;
  const started = [];
  const playing = [];
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function () {
    const name = decodeURIComponent(this.src.slice(this.src.lastIndexOf('%2F') + 3));
    const other = playing.find((p) => p.el !== this && !p.el.paused && !p.el.ended);
    const left = other ? `, ${(other.el.duration - other.el.currentTime).toFixed(1)} s left of ${other.name}` : '';
    log(`${name} started${left}`);
    started.push(name);
    playing.push({ el: this, name });
    return play.call(this);
  };
  const painted = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const rows = () => [...document.querySelectorAll('#webamp #playlist-window .playlist-track-titles .track-cell')];
  const row_texts = () => rows().map((r) => r.textContent.replace(/^\s*/, '')).join(' | ');
  const press = (el, type) => el.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, view: window, button: 0 }));
  const dialog_button = (text) => [...document.querySelectorAll('.te-wrap button')].find((b) => b.textContent === text);
  // Opens one of the player's playlist menus and clicks its entry.
  async function menu(id, entry) {
    document.querySelector(`#${id}`).click();
    (await probeWaitFor(() => document.querySelector(`#${id} ${entry}`), 5000, entry)).click();
  }

  addEventListener('load', async () => {
    try {
      await probeWaitFor(() => rows().length === 3, 30000, 'three songs');
      const second = rows()[1];
      for (const type of ['mousedown', 'mouseup', 'click', 'dblclick']) press(second, type);
      // Until its sound flows the player counts as stopped, and a stopped
      // player selects the song at the place of one taken out.
      await probeWaitFor(() => playing.some((p) => p.name === 'second song.wav' && p.el.currentTime > 0.3), 10000, 'second song playing');
      log(`highlighted ${rows().filter((r) => r.classList.contains('selected')).map((r) => r.textContent.trim()).join(', ')}`);
      await menu('playlist-remove-menu', '.remove-selected');
      await probeWaitFor(() => rows().length === 2, 5000, 'two songs');
      log(`took it out, left: ${row_texts()}`);
      await probeWaitFor(() => started.includes('third song.wav'), 15000, 'third song playing');

      await menu('playlist-list-menu', '.save-list');
      const name = await probeWaitFor(() => document.querySelector('.te-wrap input'), 5000, 'save dialog');
      log(`${document.querySelector('.te-wrap .te-title').textContent} open`);
      name.value = 'probe mix';
      dialog_button('SAVE').click();
      await probeWaitFor(() => !document.querySelector('.te-wrap'), 5000, 'the save dialog closing');
      log(`saved: ${document.getElementById('vel-notice')?.textContent}`);

      await menu('playlist-list-menu', '.load-list');
      const item = await probeWaitFor(() => [...document.querySelectorAll('.te-wrap .te-item')].find((i) => i.textContent === 'probe mix'), 5000, 'load dialog');
      item.click();
      await painted();
      log(`${document.querySelector('.te-wrap .te-title').textContent} open`);
      // The test takes its screenshot, then saves a playlist of its own.
      await probeWaitFor(async () => (await vel.invoke('pl_list', {})).includes('shot taken'), 20000, 'the screenshot');
      dialog_button('ADD TO END').click();
      await probeWaitFor(() => rows().length === 4, 5000, 'four songs');
      log(`loaded, now ${rows().length}: ${row_texts()}`);
    } catch (e) {
      log(`failed: ${e.message}`);
    }
  });
})();
JS

start_velmo "$velmo"
wait_for_log '\[probe\] highlighted 2\. second' 40
wait_for_log '\[probe\] took it out, left: 1\. first \| 2\. third' 10
# The second song played on to its end (it is still the one playing when the
# third starts, at most the gapless hand-over's 1.2 s before its end).
wait_for_log '\[probe\] third song\.wav started(, [01]\.[0-9] s left of second song\.wav)?$' 15
log="$(log_file)"
# Until then only the second song started (more than once when the engine
# restarted a stalled stream).
if ! awk '/\[probe\] third song\.wav started/ { exit !ok } /\[probe\] [a-z]* song\.wav started/ { ok = /second song/; if (!ok) exit 1 }' "$log"; then
  echo "FAIL: only the second and then the third song should have started"; show_output; exit 1
fi

wait_for_log '\[probe\] SAVE PLAYLIST open' 10
wait_for_log '\[probe\] saved: Saved playlist "probe mix" \(2 songs\)' 10
SONGS="$songs" node -e '
  const [file, dir] = [process.argv[1], process.env.SONGS];
  const saved = JSON.parse(require("fs").readFileSync(file, "utf8"));
  const want = [`${dir}/first song.wav`, `${dir}/third song.wav`];
  if (JSON.stringify(saved.map((e) => e.path)) !== JSON.stringify(want) || saved.some((e) => e.played !== false)) {
    console.error("FAIL: saved playlist", JSON.stringify(saved)); process.exit(1);
  }' "$playlists/probe mix.json"

wait_for_log '\[probe\] LOAD PLAYLIST open' 10
import -silent -window root "$shots/playlist-load-dialog.png"
echo '[]' >"$playlists/shot taken.json"
# A saved playlist keeps paths and lengths: the loaded songs show their file names.
wait_for_log '\[probe\] loaded, now 4: 1\. first \| 2\. third \| 3\. first song \| 4\. third song' 25
if grep -q '\[probe\] failed' "$log"; then show_output; exit 1; fi
cat "$log"; echo "screenshot: $shots/playlist-load-dialog.png"; echo "PASS"
