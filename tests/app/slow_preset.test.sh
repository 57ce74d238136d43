#!/usr/bin/env bash
# A preset whose frames take the software renderer seconds never holds the
# page: in the first start's layout, with a song playing and the presets
# chosen (where they cannot draw in a worker, software drawing starts the
# visuals on Code Rain), a stand-in preset whose picture costs tens of
# thousands of texture reads a pixel (its cost grows with its drawing size)
# is chosen; while its first frame is being
# drawn, a click on the equalizer's ON button turns the equalizer off before
# that frame shows.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager

tone_songs "$DATA_HOME/music" 300 one
first_start_settings '{"size":-1}' "$DATA_HOME/music/one song.wav"

# Plays the song; once the visuals show pictures, logs the ON button's point
# and puts the stand-in's picture code into a preset measured quick (the
# visuals take it on software drawing) and chooses it. Logs "heavy preset
# drawing" at the stand-in's first real draw (not its set-up's draws, clipped
# to nothing; in the worker, as it starts the preset's first frame), "heavy
# picture shown" once one of its frames reached the
# visuals window, and "eq now on|off" at each change of the equalizer.
use_probe "$(cat "$(dirname "$0")/probes/wait.js" "$(dirname "$0")/probes/gl-programs.js")" <<'JS'
(() => {
  if (!probeOnMainPage) return;
  globalThis.__vel_test_reach_page = true;
  const log = probeLog;
  const MARK = 'heavy_stand_in';
  const HEAVY_COMP = ` shader_body {
  vec3 ${MARK} = vec3(0.0);
  for (int i = 0; i < 100000; i++) {
    ${MARK} += texture(sampler_main, fract(uv + vec2(float(i) * 0.00037, float(i) * 0.00051))).xyz;
  }
  ret = ${MARK} / 100000.0;
 }`;
  const P = WebGL2RenderingContext.prototype;
  const gl_canvases = new WeakSet();
  let clipped = false;
  let heavy_drawn = false;
  let told_drawing = false;
  let told_shown = false;
  let pictures = 0;
  const wrap = probeWrap;
  wrap(HTMLCanvasElement.prototype, 'getContext', function ([type], context) {
    if (context && /webgl/.test(type)) gl_canvases.add(this);
  });
  wrap(P, 'enable', function ([cap]) { if (cap === this.SCISSOR_TEST) clipped = true; });
  wrap(P, 'disable', function ([cap]) { if (cap === this.SCISSOR_TEST) clipped = false; });
  probeOnMarkedDraw(MARK, () => {
    if (clipped) return;
    heavy_drawn = true;
    if (!told_drawing) log('heavy preset drawing');
    told_drawing = true;
  });
  const picture_shown = () => {
    pictures++;
    if (heavy_drawn && !told_shown) log('heavy picture shown');
    told_shown ||= heavy_drawn;
  };
  wrap(CanvasRenderingContext2D.prototype, 'drawImage', ([source]) => {
    if (gl_canvases.has(source)) picture_shown();
  });
  // Where the presets draw in a worker, its pictures come as messages.
  probeOnWorkerFrames(MARK, {
    drawing: () => {
      heavy_drawn = true;
      if (!told_drawing) log('heavy preset drawing');
      told_drawing = true;
    },
    picture: picture_shown,
  });

  addEventListener('load', async () => {
    const { webamp } = await probeWaitFor(() => globalThis.__vel_test_page, 60000, 'the player');
    const store = webamp.store;
    // Where the presets cannot draw in a worker, software drawing starts the
    // visuals on Code Rain: the presets are one choice away, in the top bar's
    // VIS.
    const vis = await probeWaitFor(() => document.querySelector('#bar select.vm'), 60000, 'the VIS choice');
    vis.value = 'milkdrop';
    vis.dispatchEvent(new Event('change', { bubbles: true }));
    let eq = store.getState().equalizer.on;
    store.subscribe(() => {
      const now = store.getState().equalizer.on;
      if (now !== eq) log(`eq now ${now ? 'on' : 'off'}`);
      eq = now;
    });
    (await probeWaitFor(() => document.querySelector('#webamp #main-window #play'), 60000, 'the play button')).click();
    await probeWaitFor(() => pictures >= 10 && store.getState().media.status === 'PLAYING', 120000, 'pictures');
    // The player window's own zoom and the page's scale of the top windows.
    const on = document.querySelector('#webamp #equalizer-window #on');
    const k = (Number(getComputedStyle(document.getElementById('webamp')).zoom) || 1)
      * (Number(getComputedStyle(document.documentElement).getPropertyValue('--ktop')) || 1);
    const r = on.getBoundingClientRect();
    log(`points eq-on ${Math.round((r.x + r.width / 2) * k)},${Math.round((r.y + r.height / 2) * k)} eq ${eq ? 'on' : 'off'}`);
    // The stand-in stays until its frames are drawn: on a busy machine the
    // player's cycle would otherwise move on before its first one.
    if (store.getState().milkdrop.cycling) store.dispatch({ type: 'TOGGLE_PRESET_CYCLING' });
    const { presets } = store.getState().milkdrop;
    const index = presets.findIndex((p) => p.name === 'Geiss - Eggs');
    presets[index].preset.comp = HEAVY_COMP;
    store.dispatch({ type: 'PRESET_REQUESTED', index, addToHistory: true });
    store.dispatch({ type: 'SELECT_PRESET_AT_INDEX', index, transitionType: 0 });
    log('heavy preset chosen');
  });
})();
JS

start_velmo "$velmo"
wait_for_log 'main window shown' 30
focus_main_window

wait_for_log '\[probe\] points eq-on [0-9]+,[0-9]+ eq on' 120
read -r px py <<<"$(grep -E '\[probe\] points eq-on ' "$(log_file)" | tail -1 | sed -E 's/.* ([0-9]+),([0-9]+) eq on$/\1 \2/')"
wait_for_log '\[probe\] heavy preset drawing' 60
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove --sync $((X + px)) $((Y + py)) click 1
wait_for_log '\[probe\] eq now off' 60
order="$(grep -oE '\[probe\] (heavy picture shown|eq now off)' "$(log_file)" | head -1)"
[[ "$order" == '[probe] eq now off' ]] || fail "the stand-in's frame held the page: the click took effect after it showed"
echo "PASS: the click took effect while the stand-in's first frame was drawn"
