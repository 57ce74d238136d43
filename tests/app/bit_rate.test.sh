#!/usr/bin/env bash
# KBPS shows the song's own bit rate: a 96 kbps MP3 given on the command line
# shows 96 as it plays, and 96 again when it plays after a restart (restored
# from the settings with its title); a FLAC file shows its average rate, the
# file's bits over its length, never 0.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager

songs="$DATA_HOME/songs"
mkdir -p "$songs"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "sine=frequency=440:duration=30" -ac 2 -ar 44100 -b:a 96k \
  -metadata title=Ninety "$songs/ninety.mp3"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "sine=frequency=330:duration=30" -ac 2 -ar 44100 \
  -metadata title=Lossless "$songs/lossless.flac"
flac_kbps="$(node -e '
  const { statSync } = require("fs");
  const seconds = Number(process.argv[2]);
  console.log(Math.round(statSync(process.argv[1]).size * 8 / seconds / 1000));' \
  "$songs/lossless.flac" "$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$songs/lossless.flac")")"

data="$XDG_DATA_HOME/com.velmo.player"
mkdir -p "$data"
printf '{"v":4,"libSource":"dv","xfade":0,"layout":%s}' "$QUIET_LAYOUT" >"$data/settings.json"

# The probe plays each song by its title from the playlist and logs the KBPS
# the player then shows for it; RUN is 1 for the first start, 2 after the
# restart.
probe() {
  use_probe "$(cat "$(dirname "$0")/probes/wait.js")" "const RUN = $1;" <<'JS'
(() => {
  if (!probeOnMainPage) return;
  const kbps = () => document.querySelector('#webamp #kbps')?.textContent.trim() ?? '';
  const title = () => document.querySelector('#webamp #marquee')?.textContent ?? '';
  const play = (row) => {
    for (const type of ['mousedown', 'mouseup', 'click', 'dblclick']) {
      row.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, view: window, button: 0 }));
    }
  };
  // KBPS once the song plays and its format is read (0 until then). The
  // double-click is repeated while another song is still the current one:
  // a start-up still restoring its song may take the place of the first.
  async function shown_for(word) {
    const row = () => probeRows().find((r) => r.textContent.includes(word));
    await probeWaitFor(row, 30000, `the ${word} row`);
    let asked = 0;
    await probeWaitFor(() => {
      if (!title().includes(word) && Date.now() - asked > 2000) {
        play(row());
        asked = Date.now();
      }
      return title().includes(word) && /^[1-9]/.test(kbps());
    }, 30000, `KBPS for ${word}`);
    probeLog(`${word} kbps ${kbps()}`);
  }
  addEventListener('load', async () => {
    try {
      await probeWaitFor(() => probeRows().length === 2, 30000, 'two songs');
      await shown_for('Ninety');
      if (RUN === 1) await shown_for('Lossless');
    } catch (e) {
      probeLog(`failed: ${e.message}`);
    }
  });
})();
JS
}

probe 1
start_velmo "$velmo" "$songs/ninety.mp3" "$songs/lossless.flac"
wait_for_log '\[probe\] Ninety kbps ' 60
wait_for_log '\[probe\] Lossless kbps ' 20
log="$(log_file)"
grep -q '\[probe\] Ninety kbps 96$' "$log" || fail "the MP3 does not show 96 kbps"
flac_shown="$(sed -n 's/.*\[probe\] Lossless kbps \([0-9]*\)$/\1/p' "$log" | tail -1)"
((flac_shown >= flac_kbps - 1 && flac_shown <= flac_kbps + 1)) ||
  fail "the FLAC shows ${flac_shown:-nothing} kbps, its file has $flac_kbps"

# Closing the player keeps the playlist with the songs' titles (titles that
# arrive while it runs are written within a minute, a close at once), and
# the restart restores it with them (the player then reads no tags of its
# own).
close_main_window
wait_for_exit 30
grep -q '"t":"Lossless"' "$data/settings.json" || fail "the playlist was kept without its titles: $(cat "$data/settings.json")"
probe 2
start_velmo "$velmo"
wait_until '(( $(grep -c "\[probe\] Ninety kbps" "$(log_file)") >= 2 ))' 60
[[ "$(grep '\[probe\] Ninety kbps' "$(log_file)" | tail -1)" == *"Ninety kbps 96" ]] ||
  fail "after the restart the MP3 does not show 96 kbps"
if grep -q '\[probe\] failed' "$(log_file)"; then show_output; exit 1; fi
echo "PASS"
