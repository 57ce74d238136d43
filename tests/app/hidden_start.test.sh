#!/usr/bin/env bash
# Under a plain window manager, without a compositor, nothing of the hidden
# "main" window shows while the program starts: until the hand-over every
# pixel outside the splash keeps the desktop's colour, while the page gets its
# real viewport and its animation frames. Then "main" appears on screen. The
# same holds for a later start whose page never reports ready, so that the
# 12 s fallback hands over, with a second start arriving meanwhile.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager

desktop='2E5A87'
shot="$DATA_HOME/shot.miff"
# ImageMagick's display ends with 1 even when it has set the root's picture.
display -window root -size 8x8 "xc:#$desktop" || true

# Whether picture $1 shows only the desktop, once the rest of the arguments
# have been drawn over it in the desktop's colour.
only_desktop() {
  [[ "$(convert "$@" -alpha off -depth 8 -format '%k %[hex:p{0,0}]' info:)" == "1 $desktop" ]]
}
import -window root "$shot"
only_desktop "$shot" || { echo "FAIL: the desktop's colour could not be set"; exit 1; }

handovers() {
  local f; f="$(log_file)"
  if [[ -z "$f" ]]; then echo 0; else grep -c 'main window shown' "$f" || true; fi
}

# Whether a log line matching regex $2 comes before hand-over number $1.
before_handover() {
  N="$1" RE="$2" awk '/main window shown/ && ++seen == ENVIRON["N"] { exit 1 } $0 ~ ENVIRON["RE"] { found = 1; exit }
    END { exit !found }' "$(log_file)"
}

# The splash's place, widened by a few pixels for the window manager's frame,
# as drawing arguments that cover it; kept once found, as the splash stays
# where it was mapped until the hand-over.
splash=()
find_splash() {
  ((${#splash[@]} == 0)) && find_window 460 280 || return 0
  splash=(-fill "#$desktop" -draw "rectangle $((X - 4)),$((Y - 4)) $((X + WIDTH + 3)),$((Y + HEIGHT + 3))")
}

# Takes pictures of the whole screen until the hand-over count passes $1, and
# fails on a picture taken before the hand-over that shows anything but the
# desktop outside the splash. $2 runs once, after the first picture that
# shows the splash.
watch_start() {
  local before="$1" once="${2:-}" pictures=0
  splash=()
  wait_until handed_over_or_shot 40 "no hand-over within 40 s"
  ((pictures > 0)) || { echo "FAIL: no picture was taken before the hand-over"; return 1; }
  echo "$pictures pictures before the hand-over"
}

# watch_start's step: whether the hand-over has come; until then one picture.
handed_over_or_shot() {
  (($(handovers) <= before)) || return 0
  find_splash
  import -silent -window root "$shot"
  # A picture counts only when the hand-over had not begun once it was taken.
  (($(handovers) <= before)) || return 0
  find_splash
  pictures=$((pictures + 1))
  if ! only_desktop "$shot" "${splash[@]}"; then
    echo "FAIL: picture $pictures (splash covered: ${splash[*]:-no}) shows more than the desktop:"
    convert "$shot" "${splash[@]}" -alpha off -depth 8 -format '%c' histogram:info:- | sort -rn | head -5
    show_output; exit 1
  fi
  if ((${#splash[@]})) && [[ -n "$once" ]]; then
    local run="$once"; once=; $run || exit 1
  fi
  return 1
}

# Waits until "main" shows inside the screen.
wait_for_main_on_screen() {
  holds_within main_on_screen 10 && return 0
  echo "FAIL: main did not show on screen"; xwininfo -root -tree | grep VELMO; show_output; return 1
}
main_on_screen() {
  find_window 1280 760 && ((X >= 0 && Y >= 0 && X + WIDTH <= 1600 && Y + HEIGHT <= 1000)) || return 1
  import -silent -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$shot"
  ! only_desktop "$shot"
}

# Out of sight, the page still has its real viewport and animation frames.
use_probe <<'JS'
(() => {
  if (!['/', '/index.html'].includes(location.pathname)) return;
  let frames = 0;
  const count = () => {
    if (++frames < 5) return requestAnimationFrame(count);
    probeLog(`frames with ${innerWidth}x${innerHeight} ${document.visibilityState}`);
  };
  requestAnimationFrame(count);
})();
JS
start_velmo "$velmo"
watch_start 0
wait_for_main_on_screen
before_handover 1 '\[probe\] frames with 1280x760 visible' ||
  { echo "FAIL: no animation frames in a 1280x760 viewport before the hand-over"; show_output; exit 1; }
kill_velmo

# The next start: its main page stops loading, so only the fallback hands over.
use_probe <<'JS'
if (['/', '/index.html'].includes(location.pathname)) window.stop();
JS
second_start() {
  timeout 30 "$velmo" || { echo "FAIL: the second start ended with $?"; return 1; }
  wait_for_log 'a second start handed over 0 file' 10
}
start_velmo "$velmo"
watch_start 1 second_start
before_handover 2 'a second start handed over' || { echo "FAIL: the second start came too late"; show_output; exit 1; }
wait_for_main_on_screen
echo "PASS"
