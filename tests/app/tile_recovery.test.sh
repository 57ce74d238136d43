#!/usr/bin/env bash
# On software drawing a preset whose frame would take minutes is ended with
# its work. At the first start's layout with a song playing, the first preset
# the visuals draw is the one-tile stand-in of tile_preset.test.sh, and later
# the one the cycle brings next is too. Each time, within 10 s (times the
# wait scale) of the visuals giving it up: Code Rain stands in, the log says
# why, the process that drew it has ended, the player's web process is under
# one core, and a Next preset click brings the pictures of a real preset.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager

tone_songs "$DATA_HOME/music" 600 one
first_start_settings '{"size":-1}' "$DATA_HOME/music/one song.wav"

# Logs "stand-in drawing N" once the stand-in's first frames have begun,
# "given up N" when the hidden visuals page drawing it is ended, then, with
# Code Rain standing in, "real preset N" once a Next preset click has brought
# a real preset's pictures.
use_probe "$(cat "$(dirname "$0")/probes/wait.js" "$(dirname "$0")/probes/gl-programs.js" "$(dirname "$0")/probes/tile-stand-in.js")" <<'JS'
(() => {
  if (!probeOnMainPage) return;
  globalThis.__vel_test_reach_page = true;
  const log = probeLog;
  let real_pictures = 0;
  let stand_ins_drawing = 0;
  probeOnWorkerFrames(probeTileMark, {
    drawing: () => { stand_ins_drawing++; },
    picture: (marked) => { if (!marked) real_pictures++; },
  });
  // The next preset the visuals load draws the stand-in in its place. The
  // link to the hidden visuals page closes its channel when that page is
  // ended.
  let swap = true;
  let ended = 0;
  const swap_in = (Plain) => class extends Plain {
    postMessage(message, ...rest) {
      if (message?.type === 'load' && swap) {
        swap = false;
        message = { ...message, preset: { ...message.preset, ...probeTileStandIn } };
      }
      return super.postMessage(message, ...rest);
    }

    close() {
      ended++;
      return super.close();
    }
  };
  globalThis.Worker = swap_in(globalThis.Worker);
  globalThis.BroadcastChannel = swap_in(globalThis.BroadcastChannel);

  const rain = () => document.querySelector('#webamp .gen-window canvas.code-rain');
  const next_preset = () => {
    const canvas = document.querySelector('#webamp .gen-window canvas');
    const r = canvas.getBoundingClientRect();
    canvas.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: r.x + 5, clientY: r.y + 5 }));
    [...document.querySelectorAll('.vel-eject .item')].find((i) => i.textContent === 'Next preset').click();
  };
  const round = async (n) => {
    await probeWaitFor(() => stand_ins_drawing >= n, 120000, 'the stand-in drawing');
    const before = ended;
    log(`stand-in drawing ${n}`);
    await probeWaitFor(() => ended > before, 120000, 'the stand-in given up');
    log(`given up ${n}`);
    await probeWaitFor(rain, 10000, 'Code Rain standing in');
    const seen = real_pictures;
    next_preset();
    await probeWaitFor(() => !rain() && real_pictures > seen + 3, 10000, 'a real preset after Next preset');
    log(`real preset ${n}`);
  };

  addEventListener('load', async () => {
    await probeWaitFor(() => globalThis.__vel_test_page, 60000, 'the player');
    (await probeWaitFor(() => document.querySelector('#webamp #main-window #play'), 60000, 'the play button')).click();
    try {
      await round(1);
      // Again once the cycle has brought the next preset, or Next preset
      // where the cycle is slow to.
      swap = true;
      await probeWaitFor(() => !swap, 40000, 'the cycle').catch(next_preset);
      await round(2);
    } catch (e) {
      log(`failed: ${e.message}`);
    }
  });
})();
JS

# A process's processor time in ticks.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
# Prints "pid percent-of-a-core" for each process named, over two seconds.
cpu_over_2s() {
  local p; declare -A at
  for p in "$@"; do at[$p]=$(ticks "$p"); done
  sleep 2
  for p in "$@"; do echo "$p $(( ($(ticks "$p") - ${at[$p]}) * 100 / (2 * $(getconf CLK_TCK)) ))"; done
}

# Round N: the process drawing the stand-in (the hidden visuals page's, the
# newest) ends, and the player's own web process (the oldest) falls under
# one core, within 10 s of the stand-in being given up.
check_round() {
  wait_for_log "\[probe\] (stand-in drawing $1|failed)" 240
  local host main
  host="$(pgrep -n -P "$VELMO_PID" -f WebKitWebProcess)"
  main="$(pgrep -o -P "$VELMO_PID" -f WebKitWebProcess)"
  [[ "$host" != "$main" ]] || fail "round $1: the stand-in draws in the player's own web process"
  echo "round $1, while the stand-in draws: $(cpu_over_2s "$host" "$main" | tr '\n' ' ')(hidden page, player; % of a core)"
  wait_for_log "\[probe\] (given up $1|failed)" 240
  log_has '\[probe\] failed' && fail "$(grep -oE '\[probe\] failed.*' "$(log_file)")"
  holds_within "! kill -0 $host 2>/dev/null" 10 || fail "round $1: the process that drew the stand-in still runs"
  holds_within "cpu_over_2s $main | awk '\$2 >= 100 { bad = 1 } END { exit bad }'" 10 ||
    fail "round $1: the player's web process stays over one core: $(cpu_over_2s "$main")"
  echo "round $1, after: the hidden page's process ended, the player's at $(cpu_over_2s "$main" | cut -d' ' -f2) %"
  wait_for_log "\[probe\] (real preset $1|failed)" 60
  log_has '\[probe\] failed' && fail "$(grep -oE '\[probe\] failed.*' "$(log_file)")"
  grep -qE 'visuals: Code Rain stands in for the presets: ' "$(log_file)" || fail "the log does not say why the stand-in was given up"
}

start_velmo "$velmo"
wait_for_log 'main window shown' 30
check_round 1
check_round 2
echo "PASS: the stand-in ended with its process twice, and Next preset brought a real preset each time"
