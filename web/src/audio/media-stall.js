// The web view's player can stay paused for buffering although the song is
// fully loaded (it misses the end of buffering when the file arrives while
// playback starts): the element claims to play, its time stands still and
// neither the early end nor "ended" ever comes. Time that has not moved for a
// while over buffered data means such a stuck player, not a slow source;
// pausing and playing again restarts it.

import { quietly } from './quietly.js';

const STUCK_MS = 1500;

// Whether the element holds the next second of the song from `t` on (or the
// rest of it, when less is left).
function buffered_from(audio, t) {
  const ranges = audio.buffered;
  if (!ranges) return false;
  const want = Math.min(t + 1, Number.isFinite(audio.duration) ? audio.duration : Infinity);
  for (let i = 0; i < ranges.length; i++) {
    if (ranges.start(i) <= t + 0.01 && ranges.end(i) >= want - 0.01) return true;
  }
  return false;
}

// Returns the check to run on every tick with the current deck and whether
// the engine means it to play; `now` is a clock in ms.
export function make_stall_watch(now) {
  let still = { audio: null, t: -1, since: 0 };
  return function restart_if_stalled(deck, meant_to_play) {
    const { audio } = deck;
    const playing = meant_to_play && deck.url && !audio.paused && !audio.ended && !audio.seeking;
    const t = audio.currentTime || 0;
    if (!playing || still.audio !== audio || still.t !== t) {
      still = { audio, t, since: now() };
      return;
    }
    if (now() - still.since < STUCK_MS || !buffered_from(audio, t)) return;
    still.since = now();
    quietly(() => audio.pause());
    quietly(() => audio.play());
  };
}
