#!/usr/bin/env bash
# A song paused part-way comes back after a restart paused at its place: the
# time, the seek knob and KBPS show it, and the place survives closing the
# player again before Play (pause, close, start, close, start).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager

songs="$DATA_HOME/songs"
mkdir -p "$songs"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "sine=frequency=440:duration=240" -ac 2 -ar 44100 -b:a 96k \
  -metadata title=Placed "$songs/placed.mp3"

data="$XDG_DATA_HOME/com.velmo.player"
mkdir -p "$data"
SONGS="$songs" node -e '
  process.stdout.write(JSON.stringify({
    v: 4, libSource: "dv", xfade: 0,
    playlist: [{ p: `${process.env.SONGS}/placed.mp3`, t: "Placed", d: 240 }], current: 0,
    layout: JSON.parse(process.env.QUIET_LAYOUT),
  }));' >"$data/settings.json"

# RUN 1 plays the song, seeks past 0:25 with the arrow key and pauses; every
# later run reports how the player came back to PLACE, the seconds paused at.
# Lines: "[probe] RUN <what> <state> <time> knob <position> kbps <rate>".
probe() {
  use_probe "$(cat "$(dirname "$0")/probes/wait.js")" "const RUN = $1;" "const PLACE = ${2:-0};" <<'JS'
(() => {
  if (!probeOnMainPage) return;
  const main = () => document.querySelector('#webamp #main-window');
  const status = () => ['play', 'pause', 'stop'].find((c) => main()?.classList.contains(c)) ?? 'none';
  const digit = (id) => document.querySelector(`#webamp #time #${id}`)?.className.match(/digit-(\d)/)?.[1] ?? '?';
  const time = () => `${digit('minute-first-digit')}${digit('minute-second-digit')}:${digit('second-first-digit')}${digit('second-second-digit')}`;
  const seconds = () => Number(time().slice(0, 2)) * 60 + Number(time().slice(3));
  const knob = () => Number(document.querySelector('#webamp #position')?.value ?? 0);
  const kbps = () => document.querySelector('#webamp #kbps')?.textContent.trim() ?? '';
  const key = (k) => document.body.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true }));
  const report = (what) => probeLog(`${RUN} ${what} ${status()} ${time()} knob ${knob().toFixed(0)} kbps ${kbps()}`);
  addEventListener('load', async () => {
    try {
      const row = await probeWaitFor(() => probeRows()[0], 30000, 'the song row');
      if (RUN === 1) {
        for (const type of ['mousedown', 'mouseup', 'click', 'dblclick']) {
          row.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, view: window, button: 0 }));
        }
        await probeWaitFor(() => status() === 'play' && seconds() >= 1, 30000, 'the song playing');
        for (let i = 0; i < 5; i++) key('ArrowRight');
        await probeWaitFor(() => seconds() >= 25, 10000, 'the seek to 0:25');
        key('c');
        await probeWaitFor(() => status() === 'pause', 10000, 'the pause');
        report('paused');
      } else {
        await probeWaitFor(() => status() === 'pause' && seconds() >= PLACE - 1 && knob() > 0 && /^[1-9]/.test(kbps()),
          30000, `the song paused at its place (${status()} ${time()} knob ${knob()} kbps ${kbps()})`);
        report('restored');
      }
    } catch (e) {
      probeLog(`${RUN} failed: ${e.message}`);
    }
  });
})();
JS
}

saved_pos() { node -e 'console.log(JSON.parse(require("fs").readFileSync(process.argv[1], "utf8")).pos ?? "none")' "$data/settings.json"; }

# The seconds a probe line of run $1 shows ("mm:ss" after the state).
shown_seconds() {
  local t; t="$(grep -E "\[probe\] $1 [a-z]+ pause [0-9]{2}:[0-9]{2} " "$(log_file)" | tail -1 | sed -E 's/.* pause ([0-9]{2}):([0-9]{2}) .*/\1 \2/')"
  [[ -n "$t" ]] || return 1
  read -r m sec <<<"$t"
  echo $((10#$m * 60 + 10#$sec))
}

# Closes the player as a user does and checks the place it saved.
close_and_check() {
  close_main_window
  wait_for_exit 20
  local pos; pos="$(saved_pos)"
  [[ "$pos" =~ ^[0-9]+$ ]] && ((pos >= place - 1 && pos <= place + 1)) ||
    fail "$1: settings.json keeps pos $pos, not the paused place $place"
}

probe 1
start_velmo "$velmo"
wait_for_log '\[probe\] 1 (paused|failed)' 90
place="$(shown_seconds 1)" && ((place >= 25)) || fail "the song could not be paused past 0:25: $(grep '\[probe\] 1 ' "$(log_file)")"
close_and_check "closed while paused"

for run in 2 3; do
  probe "$run" "$place"
  start_velmo "$velmo"
  wait_for_log "\\[probe\\] $run (restored|failed)" 90
  shown="$(shown_seconds "$run")" && ((shown >= place - 1 && shown <= place + 1)) &&
    log_has "\\[probe\\] $run restored pause [0-9:]+ knob [1-9][0-9]* kbps 96$" ||
    fail "start $run does not show the song paused at $place s: $(grep "\[probe\] $run " "$(log_file)")"
  close_and_check "closed again before Play (start $run)"
done
echo "PASS"
