#!/usr/bin/env bash
# The main window's analyser moves beside the visuals window: in the layout a
# first start gets (the visuals window open, drawing in software), a playing
# song changes the analyser's picture; it still does with the visuals window
# closed, and again once it is reopened.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager

# A low and a high tone taking turns every 0.35 s over pink noise: the bars
# differ from one frame to the next.
mkdir -p "$DATA_HOME/music"
song="$DATA_HOME/music/noise song.wav"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "anoisesrc=duration=120:color=pink:amplitude=0.3" \
  -f lavfi -i "aevalsrc=0.6*sin(2*PI*150*t)*lt(mod(t\,0.7)\,0.35)+0.6*sin(2*PI*2500*t)*gte(mod(t\,0.7)\,0.35):d=120" \
  -filter_complex amix=inputs=2:normalize=0 -ac 2 "$song"
mkdir -p "$XDG_DATA_HOME/com.velmo.player"
# No saved layout: the windows stand as on a first start.
printf '{"v":4,"libSource":"dv","playlist":[{"p":%s}]}' \
  "$(printf '%s' "$song" | python3 -c 'import json,sys; print(json.dumps(sys.stdin.read()))')" \
  >"$XDG_DATA_HOME/com.velmo.player/settings.json"

# Presses play once the player shows with its visuals window, then logs
# "analyser moves <when>" once the analyser's canvas differs from its first
# read, or "analyser still <when>" when it did not for a while: with
# the visuals window open, closed, and open again (through the top bar's
# VISUALS item).
use_probe "$(cat "$(dirname "$0")/probes/wait.js")" <<'JS'
(() => {
  if (!probeOnMainPage) return;
  const log = probeLog;
  const visuals_canvas = () => document.querySelector('#webamp .gen-window canvas');
  const main = () => document.querySelector('#webamp #main-window');
  const picture = () => {
    const canvas = document.querySelector('#webamp #main-window #visualizer');
    return canvas?.width > 0 ? canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data : null;
  };
  const differing = (a, b) => {
    if (!a || !b || a.length !== b.length) return 0;
    let n = 0;
    for (let i = 0; i < a.length; i += 4) if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) n++;
    return n;
  };
  // Watches the canvas until it differs from its first read.
  async function moves(when) {
    let first = picture();
    let n = 0;
    try {
      await probeWaitFor(() => {
        if (!first) {
          first = picture();
          return false;
        }
        return (n = differing(first, picture())) > 0;
      }, 20000, 'a change');
    } catch {
      return log(`analyser still ${when}: no change`);
    }
    return log(`analyser moves ${when}: ${n} pixels changed`);
  }
  const toggle_visuals = () => document.querySelector('#bar .amenu-item[data-w="milkdrop"]').click();
  async function run() {
    await probeWaitFor(() => main()?.querySelector('#play') && visuals_canvas(), 60000, 'the player with its visuals window');
    main().querySelector('#play').click();
    await probeWaitFor(() => /\bplay\b/.test(main().className), 30000, 'playing');
    await moves('with the visuals window open');
    toggle_visuals();
    await probeWaitFor(() => !visuals_canvas(), 10000, 'the visuals window closed');
    await moves('with the visuals window closed');
    toggle_visuals();
    await probeWaitFor(() => visuals_canvas(), 10000, 'the visuals window open again');
    await moves('with the visuals window open again');
  }
  addEventListener('load', () => run().catch((e) => log(`failed: ${e.message}`)));
})();
JS

start_velmo "$velmo"
wait_for_log 'main window shown' 60
for when in 'with the visuals window open' 'with the visuals window closed' 'with the visuals window open again'; do
  wait_for_log "\[probe\] (analyser (moves|still) $when:|failed)" 60
  log_has "\[probe\] analyser moves $when:" || fail "the main window's analyser did not move $when"
  grep -ho "\[probe\] analyser moves $when:.*" "$(log_file)"
done
echo "PASS"
