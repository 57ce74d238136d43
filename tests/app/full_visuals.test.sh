#!/usr/bin/env bash
# The visuals in the running program: the backdrop (Aurora) draws behind the
# player (at its Normal size, which leaves the stage partly bare); playing and pausing reach the desktop's media controls through the
# keep-awake request; the VISUALS button turns the main window full screen
# with Code Rain drawn (its katakana from an installed font); a key pressed
# 1.5 s later ends it, full screen and all; then, with the VIS choice on
# Presets and the music playing again, VISUALS shows the presets full screen,
# drawn on the screen and not only in the page. The screenshots are kept
# beside the program under screenshots/full_visuals_rain.png and
# full_visuals_presets.png.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager
shots="$(screenshots_folder)"

[[ -n "$(fc-list ':charset=ff66')" ]] || fail "no installed font has the half-width katakana"

tone_songs "$DATA_HOME/music" 60 one
song="$DATA_HOME/music/one song.wav"
mkdir -p "$XDG_DATA_HOME/com.velmo.player"
printf '{"v":4,"visMode":"rain","backdrop":"aurora","size":1,"libSource":"dv","layout":%s,"playlist":[{"p":%s}]}' \
  "$QUIET_LAYOUT" "$(printf '%s' "$song" | python3 -c 'import json,sys; print(json.dumps(sys.stdin.read()))')" \
  >"$XDG_DATA_HOME/com.velmo.player/settings.json"

# Logs "backdrop lit" once a backdrop canvas holds bright pixels, presses
# play once the player shows, logs the VISUALS button's box, and logs the
# full-screen visuals' "saver on", "saver 1.5 s" (that long after) and
# "saver off". After the first "saver off" it sets the VIS choice to Presets
# ("presets chosen"), and logs "presets lit" once the presets' full-page
# canvas holds bright pixels.
use_probe "$(cat "$(dirname "$0")/probes/lit.js")" <<'JS'
(() => {
  if (!['/', '/index.html'].includes(location.pathname)) return;
  const log = probeLog;
  const lit = probeLitPixels;
  // Logs "<name> lit" once one of the canvases `find()` answers holds
  // bright pixels.
  const watch_lit = (name, find) => {
    for (const canvas of find()) {
      const n = canvas.width > 0 ? lit(canvas) : 0;
      if (n > 0) return log(`${name} lit ${n} of ${canvas.width}x${canvas.height}`);
    }
    setTimeout(() => watch_lit(name, find), 250);
  };
  const press_play = () => {
    const play = document.querySelector('#webamp .actions #play');
    if (!play) return setTimeout(press_play, 250);
    play.click();
    log('pressed play');
  };
  const choose_presets = () => {
    const vis = document.querySelector('#bar select.vm');
    vis.value = 'milkdrop';
    vis.dispatchEvent(new Event('change', { bubbles: true }));
    log('presets chosen');
    watch_lit('presets', () => [document.querySelector('body > .webamp-desktop canvas')].filter(Boolean));
  };
  let ended = 0;
  const watch_saver = () => {
    const vis = document.querySelector('#bar button.vis');
    if (!vis) return setTimeout(watch_saver, 100);
    const r = vis.getBoundingClientRect();
    log(`points vis ${[r.x, r.y, r.width, r.height].map(Math.round).join(',')}`);
    let on = false;
    let timer = null;
    new MutationObserver(() => {
      const now = document.body.classList.contains('saver');
      if (now === on) return;
      on = now;
      log(`saver ${on ? 'on' : 'off'}`);
      clearTimeout(timer);
      if (on) timer = setTimeout(() => log('saver 1.5 s'), 1500);
      else if (++ended === 1) choose_presets();
    }).observe(document.body, { attributes: true, attributeFilter: ['class'] });
  };
  addEventListener('DOMContentLoaded', () => {
    watch_lit('backdrop', () => document.querySelectorAll('#vel-backdrop > canvas'));
    watch_saver();
    press_play();
  });
})();
JS

start_velmo "$velmo"
wait_for_log 'main window shown' 30
focus_main_window

echo "-- the Aurora backdrop draws behind the player"
wait_for_log '\[probe\] backdrop lit [1-9]' 30

echo "-- playing and pausing reach the desktop's media controls"
status() {
  gdbus call --session --dest org.mpris.MediaPlayer2.velmo --object-path /org/mpris/MediaPlayer2 \
    --method org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player PlaybackStatus 2>/dev/null || true
}
wait_for_log '\[probe\] pressed play' 30
wait_until '[[ "$(status)" == "(<'"'Playing'"'>,)" ]]' 20
# The desktop's own Pause, well before the minute-long song ends: it needs no
# keyboard focus, which a busy window manager may hand over late.
gdbus call --session --dest org.mpris.MediaPlayer2.velmo --object-path /org/mpris/MediaPlayer2 \
  --method org.mpris.MediaPlayer2.Player.Pause >/dev/null
wait_until '[[ "$(status)" == "(<'"'Paused'"'>,)" ]]' 10

echo "-- VISUALS: full screen with Code Rain"
is_fullscreen() { xprop -id "$main" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; }
wait_for_log '\[probe\] points vis ' 20
read -r bx by bw bh <<<"$(grep -E '\[probe\] points vis ' "$(log_file)" | tail -1 | sed -E 's/.* ([0-9]+),([0-9]+),([0-9]+),([0-9]+)$/\1 \2 \3 \4/')"
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove --sync $((X + bx + bw / 2)) $((Y + by + bh / 2)) click 1
wait_for_log '\[probe\] saver on' 10
wait_until is_fullscreen 10

# Code Rain is the only thing drawn: every pixel that is not black is rain.
shot="$shots/full_visuals_rain.png"
rain_pixels() {
  import -silent -window root "$shot"
  convert "$shot" -alpha off -colorspace gray -threshold 12% -format '%[fx:round(mean*w*h)]' info:
}
wait_until '(( $(rain_pixels) >= 500 ))' 20
echo "code rain: $(rain_pixels) lit pixels"

echo "-- a key 1.5 s later ends the visuals"
wait_for_log '\[probe\] saver 1.5 s' 10
activate_window "$main" || true
xdotool key Escape
wait_for_log '\[probe\] saver off' 10
wait_until '! is_fullscreen' 10

echo "-- VISUALS: full screen with the presets"
wait_for_log '\[probe\] presets chosen' 10
gdbus call --session --dest org.mpris.MediaPlayer2.velmo --object-path /org/mpris/MediaPlayer2 \
  --method org.mpris.MediaPlayer2.Player.Play >/dev/null
wait_until '[[ "$(status)" == "(<'"'Playing'"'>,)" ]]' 10
xdotool mousemove --sync $((X + bx + bw / 2)) $((Y + by + bh / 2)) click 1
wait_until '(( $(grep -c "\[probe\] saver on" "$(log_file)") >= 2 ))' 10
wait_until is_fullscreen 10
# The software renderer sets the visualizer up first: the page's canvas is lit
# within a minute, and the screen shows it (the brightest pixel is far from
# black).
wait_for_log '\[probe\] presets lit [1-9]' 60
shot="$shots/full_visuals_presets.png"
brightest() {
  import -silent -window root "$shot"
  convert "$shot" -alpha off -colorspace gray -format '%[fx:round(maxima*255)]' info:
}
wait_until '(( $(brightest) >= 60 ))' 20
echo "presets: brightest pixel $(brightest) of 255"
echo "PASS"
