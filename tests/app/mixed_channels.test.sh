#!/usr/bin/env bash
# Songs of different channel counts one after another (mono, stereo, mono,
# ...) while the page is busy, as drawing the visuals in software keeps it:
# each change plays on, and the page's process never dies of it.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager

songs="$DATA_HOME/songs"
mkdir -p "$songs"
"$(dirname "$0")/../fixtures/make-audio" "$songs/mono.mp3" 30
ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "sine=frequency=660:duration=30" -ac 2 -c:a libmp3lame -b:a 64k \
  "$songs/stereo.mp3"

data="$XDG_DATA_HOME/com.velmo.player"
mkdir -p "$data"
SONGS="$songs" node -e '
  const song = (name) => ({ p: `${process.env.SONGS}/${name}.mp3`, t: name, d: 30 });
  process.stdout.write(JSON.stringify({
    v: 4, libSource: "dv", xfade: 0,
    playlist: ["mono", "stereo", "mono", "stereo", "mono", "stereo", "mono", "stereo"].map(song), current: 0,
    layout: JSON.parse(process.env.QUIET_LAYOUT),
  }));' >"$data/settings.json"

use_probe "$(cat "$(dirname "$0")/probes/wait.js")" <<'JS'
(() => {
  if (!probeOnMainPage) return;
  const main = () => document.querySelector('#webamp #main-window');
  const playing = () => main()?.classList.contains('play');
  const digit = (id) => Number(document.querySelector(`#webamp #time #${id}`)?.className.match(/digit-(\d)/)?.[1] ?? 0);
  const seconds = () => digit('second-first-digit') * 10 + digit('second-second-digit');
  const current = () => probeRows().findIndex((r) => r.classList.contains('current'));
  const key = (k) => document.body.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true }));
  // 40 ms of every 50 taken, as a page drawing the visuals in software is.
  setInterval(() => {
    const end = performance.now() + 40;
    while (performance.now() < end);
  }, 50);
  addEventListener('load', async () => {
    try {
      const row = await probeWaitFor(() => probeRows()[0], 30000, 'the first row');
      for (const type of ['mousedown', 'mouseup', 'click', 'dblclick']) {
        row.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, view: window, button: 0 }));
      }
      await probeWaitFor(() => playing() && seconds() >= 1, 30000, 'the first song playing');
      for (let i = 1; i < 8; i++) {
        key('b');
        await probeWaitFor(() => current() === i && playing() && seconds() >= 1, 30000, `song ${i + 1} playing on`);
        probeLog(`song ${i + 1} plays`);
      }
      probeLog('done');
    } catch (e) {
      probeLog(`failed: ${e.message}`);
    }
  });
})();
JS

start_velmo "$velmo"
wait_for_log '\[probe\] (done|failed)|web process crashed' 180
! log_has 'web process crashed' || fail "the page's process died changing songs: $(grep -E '\[probe\]|crashed' "$(log_file)")"
log_has '\[probe\] done' || fail "$(grep '\[probe\]' "$(log_file)")"
echo "PASS"
