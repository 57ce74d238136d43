// The web view's player can stay paused for buffering although the song is
// fully loaded (it misses the end of buffering when the file arrives while
// playback starts): the element claims to play, its time stands still and
// neither the early end nor "ended" ever comes. Time that has not moved for a
// while over buffered data means such a stuck player, not a slow source;
// pausing and playing again restarts it.
//
// It can also miss the end of a seek (seen under load, most often with the
// visuals' hidden page drawing beside it): the element stays "seeking" at
// its target for good and no sound comes. Asking for the same time again
// ends it; as a seek over a slow source may take long, each further ask
// waits twice as long as the one before.

import { quietly } from './quietly.js';

const STUCK_MS = 1500;
const SEEK_STUCK_MS = 3000;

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
  let seek = { audio: null, since: 0, wait: SEEK_STUCK_MS };
  const seek_again_if_stuck = (audio) => {
    if (seek.audio !== audio) {
      seek = { audio, since: now(), wait: SEEK_STUCK_MS };
    } else if (now() - seek.since >= seek.wait) {
      seek = { audio, since: now(), wait: seek.wait * 2 };
      const target = audio.currentTime;
      quietly(() => { audio.currentTime = target; });
    }
  };
  return function restart_if_stalled(deck, meant_to_play) {
    const { audio } = deck;
    if (meant_to_play && deck.url && audio.seeking) seek_again_if_stuck(audio);
    else seek.audio = null;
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
