// The player's own animation loops, run on the page's frame clock instead of
// frames of their own (patches/webamp.mjs): the main window's analyser bars
// or scope, and the visuals window's visualizer. Each answers the function
// that ends it.

import { current_analyser } from '../audio/audio-engine.js';
import { page_clock, playing, rate } from './page-frames.js';

// Silence this long has let the bars and their peaks fall to rest.
const REST_AFTER_MS = 3000;
// How often a resting analyser listens for the sound to come back.
const LISTEN_EVERY_MS = 250;

const silent = (data) => data.every((v) => v === 0);

// The main window's bars or scope. The player runs this loop only while a
// song plays; it takes no frame once the sound has been silent long enough
// for the picture to stand still, and listens on a timer until it returns.
export function analyser_loop(draw, { clock = page_clock(), analyser = current_analyser, now = () => performance.now() } = {}) {
  let data = new Uint8Array(0);
  let quiet_since = null;
  let resting = false;
  let listening = null;
  const heard = () => {
    const a = analyser();
    if (!a) return false;
    if (data.length !== a.frequencyBinCount) data = new Uint8Array(a.frequencyBinCount);
    a.getByteFrequencyData(data);
    return !silent(data);
  };
  const loop = clock.add({
    fps: rate(30),
    wants: () => !resting,
    draw() {
      draw();
      if (heard()) quiet_since = null;
      else quiet_since ??= now();
      if (quiet_since == null || now() - quiet_since < REST_AFTER_MS) return;
      resting = true;
      listening = setInterval(() => {
        if (!heard()) return;
        clearInterval(listening);
        listening = null;
        resting = false;
        quiet_since = null;
        loop.wake();
      }, LISTEN_EVERY_MS);
    },
  });
  return () => {
    clearInterval(listening);
    loop.remove();
  };
}

// Code Rain over the visuals window, or full screen, hides the visualizer.
const under_rain = () => document.querySelector('#webamp .gen-window canvas.code-rain, #rain-host:not([hidden])') != null;

// The visuals window's visualizer draws while a song plays and it can be
// seen; paused, its last picture stays. A visualizer that still owes its
// canvas a picture (a window shown while nothing plays, a preset chosen
// while paused) or waits to draw again (`wantsFrames`) is asked for frames
// until it has one, also under Code Rain standing in for it. Its frame
// budget (visuals-budget.js) sets its size and holds its rate to the
// software renderer's.
export function visuals_loop(render, visualizer = null, { clock = page_clock() } = {}) {
  const owes = () => visualizer?.wantsFrames?.() === true;
  const loop = clock.add({ fps: rate(30), wants: () => owes() || (playing() && !under_rain()), draw: render });
  return () => loop.remove();
}
