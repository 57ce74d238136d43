#!/usr/bin/env bash
# WebGL works in the program's own web view with the renderer settings the
# program starts WebKit with: the visuals window, open by default, draws the
# presets once they are chosen through a WebGL canvas of its own, on the
# page or in a worker (not the inert stand-in it gets without WebGL; the
# window's size or less, as its frame budget allows), and a WebGL clear on
# the page reads back as the colour it cleared to (WebKit gives WebGL to a
# worker that draws alone: there the visualizer's set-up stands for it). A
# right-click in the visuals window opens the page's own menu of presets, not
# the player library's nor the web view's, and Escape closes it.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager

use_probe "$(cat "$(dirname "$0")/probes/gl-programs.js")" <<'JS'
(() => {
  const contexts = [];
  // Where the presets draw in a worker, its WebGL canvas is its own, of the
  // size the visualizer was set up at.
  let worker_picture = null;
  probeOnWorkerFrames('', { ready: (size) => { worker_picture = size; } });
  const get_context = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, options) {
    const context = get_context.call(this, type, options);
    if (context && /webgl/.test(type)) contexts.push(this);
    return context;
  };
  if (!['/', '/index.html'].includes(location.pathname)) return;
  const log = probeLog;
  const cleared_colour = () => {
    const gl = get_context.call(document.createElement('canvas'), 'webgl');
    if (!gl) return 'no WebGL';
    gl.clearColor(1, 0.5, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    const pixel = new Uint8Array(4);
    gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    return pixel.join(',');
  };
  // Where the presets cannot draw in a worker, software drawing starts the
  // visuals on Code Rain: the presets are one choice away, in the top bar's
  // VIS.
  const choose_presets = () => {
    const vis = document.querySelector('#bar select.vm');
    if (!vis) return false;
    vis.value = 'milkdrop';
    vis.dispatchEvent(new Event('change', { bubbles: true }));
    return true;
  };
  let presets_chosen = false;
  const check = () => {
    presets_chosen ||= choose_presets();
    // The visualizer draws with WebGL on a canvas of its own and copies each
    // frame to the one the visuals window shows: of the same size, or smaller
    // where its frame budget lowered its drawing size.
    const shown = [...document.querySelectorAll('#webamp canvas')];
    const fits = (c) => c && c.width > 0 && c.height > 0
      && shown.some((s) => s.width >= c.width && s.height >= c.height && s.width <= 4 * c.width);
    const canvas = contexts.find(fits) ?? (fits(worker_picture) ? worker_picture : null);
    if (!canvas) return setTimeout(check, 250);
    // WebKit gives WebGL to the worker alone while it draws: its set-up
    // stands for the page's clear.
    const webgl = canvas === worker_picture ? 'set up in a worker' : `clear reads ${cleared_colour()}`;
    log(`visuals canvas ${canvas.width}x${canvas.height} in the player, WebGL ${webgl}`);
    const r = document.querySelector('#webamp .gen-window canvas').getBoundingClientRect();
    log(`points visuals ${[r.x + r.width / 2, r.y + r.height / 2].map(Math.round).join(',')}`);
    let open = false;
    new MutationObserver(() => {
      const menu = document.querySelector('.vel-eject');
      if (!!menu === open) return;
      open = !!menu;
      const theirs = document.getElementById('webamp-context-menu') ? ' and the player library\'s' : '';
      log(open ? `visuals menu: ${[...menu.querySelectorAll('.item')].map((i) => i.textContent).join('|')}${theirs}` : 'visuals menu closed');
    }).observe(document.body, { childList: true });
  };
  addEventListener('load', check);
})();
JS

start_velmo "$velmo"
wait_for_log 'main window shown' 30
wait_for_log '\[probe\] visuals canvas [1-9][0-9]*x[1-9][0-9]* in the player, WebGL (clear reads 255,12[78],0,255|set up in a worker)' 60

main="$(main_window_id)"
wait_for_log '\[probe\] points visuals ' 10
read -r px py <<<"$(grep -E '\[probe\] points visuals ' "$(log_file)" | tail -1 | sed -E 's/.* ([0-9]+),([0-9]+)$/\1 \2/')"
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove --sync $((X + px)) $((Y + py)) click 3
wait_for_log '\[probe\] visuals menu: Next preset\|Random preset\|Presets\.\.\.\|Full screen\|Close$' 10
activate_window "$main" || true
xdotool key Escape
wait_for_log '\[probe\] visuals menu closed' 10
echo "PASS: $(grep -ho '\[probe\] visuals canvas.*' "$(log_file)" | head -1)"
