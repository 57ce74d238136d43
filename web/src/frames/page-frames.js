// The page's one frame clock (frame-clock.js) and what its loops have in
// common: a hidden page takes no frames, the player's own loops draw only
// while it plays, and a page drawn in software runs its loops at lower rates.

import { make_frame_clock } from './frame-clock.js';

let clock = null;
let player = null;
// The page draws in software until the visuals find a GL renderer on a
// graphics card (visuals-budget.js): software is what the web views use
// unless told otherwise, and its lower rates cost nothing where it is wrong.
let software = true;

// Outside a page (the audio engine's unit runs) there is no document: the
// clock then never counts as hidden.
export function page_clock() {
  if (clock) return clock;
  const doc = globalThis.document;
  clock = make_frame_clock({ active: () => doc?.visibilityState !== 'hidden' });
  doc?.addEventListener('visibilitychange', clock.wake);
  return clock;
}

// Whether the player plays a song now (not stopped, not paused).
export function playing() {
  return player?.store.getState().media.status === 'PLAYING';
}

// The loops follow the player: a change of its state (playback, windows)
// looks again at what each loop wants.
export function follow_player(webamp) {
  player = webamp;
  webamp.store.subscribe(() => page_clock().wake());
  page_clock().wake();
}

export function set_drawing_in_software(on) {
  software = on;
}

export function drawing_in_software() {
  return software;
}

// A loop's rate: `software_fps` when the page draws in software, else
// `hardware_fps`.
export function rate(software_fps, hardware_fps = 60) {
  return () => (software ? software_fps : hardware_fps);
}
