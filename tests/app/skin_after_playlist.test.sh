#!/usr/bin/env bash
# A good skin from outside stored as the skin, and a saved playlist whose
# restore takes 25 s (a stand-in for a very long playlist: the probe holds
# the answer to the check that its songs still exist): the start's fallback
# counts only the skin's own load, so every start shows the skin without a
# notice, and the third start still has it.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

make_skins_folder
cp "$(dirname "$0")/../../web/skins/ember.wsz" "$skins/Mine.wsz"
tone_songs "$DATA_HOME/music" 1 one two
first_start_settings "$(SKIN="$skins/Mine.wsz" node -e 'process.stdout.write(JSON.stringify({
  libOpen: false, skin: process.env.SKIN, layout: JSON.parse(process.env.QUIET_LAYOUT),
}))')" "$DATA_HOME/music/one song.wav" "$DATA_HOME/music/two song.wav"

use_probe "$(cat "$(dirname "$0")/probes/wait.js")" <<'JS'
(() => {
  if (!probeOnMainPage) return;
  // The playlist's restore waits 25 s for its answer.
  const handler = window.webkit.messageHandlers.vel;
  const post = handler.postMessage.bind(handler);
  handler.postMessage = (m) => (m[0] === 'exists'
    ? new Promise((r) => setTimeout(r, 25000)).then(() => probeLog('restore answered')).then(() => post(m))
    : post(m));
  // Every notice the page shows.
  let said = '';
  new MutationObserver(() => {
    const notice = document.getElementById('vel-notice')?.textContent ?? '';
    if (notice && notice !== said) probeLog(`notice ${notice}`);
    said = notice;
  }).observe(document, { childList: true, subtree: true, characterData: true });
  // The playlist in the skin's colours, then the start counted as a good
  // one (its count of failed starts cleared).
  addEventListener('load', async () => {
    const list = await probeWaitFor(() => document.querySelector('#webamp #playlist-window'), 120000, 'playlist');
    await probeWaitFor(() => getComputedStyle(list).color === 'rgb(224, 97, 0)', 60000, 'skin colours')
      .catch((e) => probeLog(`${e.message}: ${getComputedStyle(list).color}`));
    probeLog(`colour ${getComputedStyle(list).color}`);
    await probeWaitFor(() => localStorage.getItem('vel.skinMisses') === null, 30000, 'settled start');
    probeLog('settled');
  });
})();
JS

for start in first second third; do
  rm -f "$(log_file)"
  start_velmo "$velmo"
  wait_for_log '\[probe\] restore answered' 60
  wait_for_log '\[probe\] (colour|notice) ' 60
  ! log_has '\[probe\] notice ' || fail "the $start start showed a notice"
  log_has '\[probe\] colour rgb\(224, 97, 0\)$' || fail "the $start start does not show the stored skin"
  wait_for_log '\[probe\] settled' 30
  ! log_has '\[probe\] notice ' || fail "the $start start showed a notice"
  grep -q '"skin":".*Mine.wsz"' "$data/settings.json" || fail "the skin was forgotten after the $start start: $(cat "$data/settings.json")"
  kill_velmo
done
echo "PASS"
