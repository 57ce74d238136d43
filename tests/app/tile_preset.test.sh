#!/usr/bin/env bash
# On software drawing the visuals never hold the player, even for a preset
# whose whole cost sits in one small tile of the picture: the software
# renderer gives a tile to one of its threads, which then works for minutes,
# and anything that waits for the picture waits as long. In the first start's
# layout, with a song playing and the presets shown, every preset the visuals
# could draw is such a stand-in (minutes of texture reads in the 32 x 32
# pixels at the corner of its first pass, nothing elsewhere); for 60 s, a
# click on the equalizer's ON
# button takes effect within 1 s (times the wait scale) every time and the
# main window's time advances.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager

tone_songs "$DATA_HOME/music" 400 one
first_start_settings '{"size":-1}' "$DATA_HOME/music/one song.wav"

# Turns every preset the player gets into the stand-in, plays the song and,
# once it plays and the stand-in's first frame is handed to the renderer (on
# the page, or in the worker the presets draw in), logs the ON button's point
# and whether the visuals window shows the presets (the first start's
# choice) or Code Rain. Logs "eq now on|off at <time>" at each change of the
# equalizer, with the main window's time display.
use_probe "$(cat "$(dirname "$0")/probes/wait.js" "$(dirname "$0")/probes/gl-programs.js" "$(dirname "$0")/probes/tile-stand-in.js")" <<'JS'
(() => {
  if (!probeOnMainPage) return;
  globalThis.__vel_test_reach_page = true;
  const log = probeLog;
  const MARK = probeTileMark;
  let told = false;
  const tell = (where) => {
    if (told) return;
    told = true;
    log(`tile stand-in drawing ${where}`);
  };
  probeOnMarkedDraw(MARK, () => tell('on the page'));
  probeOnWorkerFrames(MARK, { drawing: () => tell('in the worker') });
  const stand_in = (preset) => {
    if (preset && typeof preset === 'object') Object.assign(preset, probeTileStandIn);
    return preset;
  };
  const made_heavy = new WeakSet();
  const make_heavy = (entry) => {
    if (made_heavy.has(entry)) return;
    made_heavy.add(entry);
    stand_in(entry.preset);
    if (typeof entry.getPreset === 'function') {
      const get = entry.getPreset;
      entry.getPreset = async (...args) => stand_in(await get.apply(entry, args));
    }
  };

  const digit = (id) => document.querySelector(`#webamp #time #${id}`)?.className.match(/digit-(\d)/)?.[1] ?? '?';
  const time = () => `${digit('minute-first-digit')}${digit('minute-second-digit')}:${digit('second-first-digit')}${digit('second-second-digit')}`;
  const rain_in_window = () => !!document.querySelector('#webamp .gen-window canvas.code-rain');

  addEventListener('load', async () => {
    const { webamp } = await probeWaitFor(() => globalThis.__vel_test_page, 60000, 'the player');
    const store = webamp.store;
    let eq = store.getState().equalizer.on;
    const heavy_all = () => store.getState().milkdrop.presets.forEach(make_heavy);
    heavy_all();
    store.subscribe(() => {
      heavy_all();
      const now = store.getState().equalizer.on;
      if (now !== eq) log(`eq now ${now ? 'on' : 'off'} at ${time()}`);
      eq = now;
    });
    (await probeWaitFor(() => document.querySelector('#webamp #main-window #play'), 60000, 'the play button')).click();
    await probeWaitFor(() => store.getState().media.status === 'PLAYING' && told, 180000, 'the stand-in drawing');
    const on = document.querySelector('#webamp #equalizer-window #on');
    const k = (Number(getComputedStyle(document.getElementById('webamp')).zoom) || 1)
      * (Number(getComputedStyle(document.documentElement).getPropertyValue('--ktop')) || 1);
    const r = on.getBoundingClientRect();
    log(`points eq-on ${Math.round((r.x + r.width / 2) * k)},${Math.round((r.y + r.height / 2) * k)} `
      + `shows ${rain_in_window() ? 'code rain' : 'the presets'}`);
  });
})();
JS

start_velmo "$velmo"
wait_for_log 'main window shown' 30
focus_main_window

wait_for_log '\[probe\] points eq-on [0-9]+,[0-9]+ ' 120
# Code Rain may show there only standing in for the stand-in's picture, which
# has not come in its first 3 s: as the first start's choice it would draw
# no preset at all, and the stand-in drawing shows one was drawn.
grep -qE '\[probe\] points eq-on .* shows the presets' "$(log_file)" ||
  log_has 'visuals: Code Rain stands in for the presets: ' || fail "the visuals window shows no presets on the first start"
read -r px py <<<"$(grep -E '\[probe\] points eq-on ' "$(log_file)" | tail -1 | sed -E 's/.* eq-on ([0-9]+),([0-9]+) .*/\1 \2/')"
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove --sync $((X + px)) $((Y + py))

# One click, then its effect within 1 s (times the tests' wait scale, for a
# busy machine): the n-th change of the equalizer.
effects() { grep -c '\[probe\] eq now ' "$(log_file)"; }
seconds_of() { local m="${1%%:*}" s="${1##*:}"; echo $((10#$m * 60 + 10#$s)); }
limit_ms=$((1000 * WAIT_SCALE))
changes=0
first_time=''
last_time=''
end=$((SECONDS + 60))
while ((SECONDS < end)); do
  changes=$((changes + 1))
  clicked=$(date +%s%N)
  xdotool click 1
  until (($(effects) >= changes)) || (($(date +%s%N) - clicked >= limit_ms * 1000000)); do
    sleep 0.05
  done
  took=$((($(date +%s%N) - clicked) / 1000000))
  if ((took >= limit_ms)); then
    # How long the player was held, for the failure's report.
    holds_within '(($(effects) >= changes))' 30 || true
    fail "click $changes on the equalizer's ON button took no effect within $limit_ms ms but after $((($(date +%s%N) - clicked) / 1000000)) ms ($(grep -E 'held the page|stopped answering' "$(log_file)" | tail -3))"
  fi
  echo "click $changes took effect in $took ms"
  shown="$(grep -E '\[probe\] eq now ' "$(log_file)" | sed -n "${changes}p" | sed -E 's/.* at ([0-9?]+:[0-9?]+)$/\1/')"
  [[ "$shown" =~ ^[0-9]+:[0-9]+$ ]] || fail "the time display shows no time at click $changes: $shown"
  t="$(seconds_of "$shown")"
  [[ -z "$last_time" ]] || ((t >= last_time)) || fail "the time display went back at click $changes: $shown"
  first_time="${first_time:-$t}"
  last_time="$t"
  sleep 2
done
((last_time - first_time >= 30)) || fail "the time display advanced only $((last_time - first_time)) s in 60 s of clicks"
echo "PASS: $changes clicks each took effect within $limit_ms ms, the time advanced $((last_time - first_time)) s ($(grep -oE 'tile stand-in drawing .*' "$(log_file)" | head -1))"
