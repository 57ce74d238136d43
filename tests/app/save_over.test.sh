#!/usr/bin/env bash
# PLAYLIST > SAVE... under the name of a saved playlist asks "Save over it?"
# in the running program's web view: Cancel leaves the saved file as it was,
# "Save over it" writes the playlist into it.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

tone_songs "$DATA_HOME/music" 5 one
song="$DATA_HOME/music/one song.wav"
lists="$XDG_DATA_HOME/com.dravik.dj/playlists"
mkdir -p "$lists"
printf '[]' >"$lists/Mix.json"

data="$XDG_DATA_HOME/com.velmo.player"
mkdir -p "$data"
SONG="$song" node -e '
  process.stdout.write(JSON.stringify({
    v: 4, libSource: "dv", libOpen: false, visMode: "rain", layout: JSON.parse(process.env.QUIET_LAYOUT),
    playlist: [{ p: process.env.SONG, t: "One" }],
  }));' >"$data/settings.json"

use_probe "$(cat "$(dirname "$0")/probes/wait.js")" <<'JS'
(() => {
  if (!probeOnMainPage) return;
  window.__vel_test_reach_page = true;
  const log = probeLog;
  const menu_item = (text) => [...document.querySelectorAll('#bar .amenu-item')].find((el) => el.textContent.trim() === text);
  const question = () => document.querySelector('.te-dlg.te-confirm');
  const answer = async (label) => {
    const field = document.querySelector('.te-dlg input');
    field.value = 'mix';
    field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    const box = await probeWaitFor(question, 10000, 'the question');
    await log(`asked: ${box.querySelector('.te-msg').textContent}`);
    [...box.querySelectorAll('button')].find((b) => b.textContent === label).click();
    await probeWaitFor(() => !question(), 10000, 'the question to close');
  };
  addEventListener('load', async () => {
    try {
      await window.__vel_test_page;
      await probeWaitFor(() => probeRows().length === 1, 30000, 'the playlist');
      menu_item('SAVE...').click();
      await probeWaitFor(() => document.querySelector('.te-dlg input'), 10000, 'SAVE PLAYLIST');
      await answer('Cancel');
      // The saved list as the back end reads it, before the probe goes on to
      // save over it.
      const kept = await window.__vel.invoke('pl_load', { name: 'Mix' });
      await log(`after Cancel the dialog is ${document.querySelector('.te-dlg input') ? 'open' : 'closed'}, Mix holds ${kept}`);
      await answer('Save over it');
      const notice = await probeWaitFor(() => document.querySelector('#vel-notice.on')?.textContent, 10000, 'the notice');
      await log(`after Save over it: ${notice}`);
    } catch (e) {
      await log(`failed: ${e.message}`);
    }
  });
})();
JS

start_velmo "$velmo"
wait_for_log 'main window shown' 30
wait_for_log '\[probe\] asked: A playlist called "mix" is already saved\. Save over it\?' 30
wait_for_log '\[probe\] after Cancel the dialog is open, Mix holds' 10
log_has '\[probe\] after Cancel the dialog is open, Mix holds \[\]$' ||
  fail "Cancel wrote the playlist: $(grep 'after Cancel' "$(log_file)")"
wait_for_log '\[probe\] after Save over it: Saved playlist "Mix" \(1 song\)' 30
log_has '\[probe\] failed' && fail "the probe failed"
ls "$lists"
saved="$(ls "$lists"/*.json)"
[[ "$(echo "$saved" | wc -l)" == 1 ]] || fail "more than one playlist file: $saved"
grep -qF "one song.wav" "$saved" || fail "the playlist was not saved over: $(cat "$saved")"
echo "PASS"
