// The visualizer rests from a play, next or previous request until that
// song plays. The software GL driver compiles a shader variant at its first
// draw on the page's only thread, and the player's `playing` waits behind
// such a frame; without these frames the song starts as fast as with the
// visuals closed. The rest lasts at most a second, should `playing` never
// come, and ends at a pause or stop. `on_end()` is told when a rest runs
// out by itself: the visuals' loops, which asked for no frames while it
// lasted, look again.

const LONGEST_HOLD_MS = 1000;
const PLAY_REQUESTS = new Set(['PLAY', 'PLAY_TRACK']);
const HOLD_ENDS = new Set(['IS_PLAYING', 'PAUSE', 'STOP', 'IS_STOPPED']);

export function make_play_hold({
  now = () => performance.now(), later = (f, ms) => setTimeout(f, ms), on_end = () => {},
} = {}) {
  let since = null;
  return {
    // Follows the player's actions.
    saw(action_type) {
      if (PLAY_REQUESTS.has(action_type)) {
        const mine = (since = now());
        later(() => {
          if (since !== mine) return;
          since = null;
          on_end();
        }, LONGEST_HOLD_MS);
      } else if (HOLD_ENDS.has(action_type)) since = null;
    },
    // Whether a visualizer frame now is left out.
    holds() {
      if (since == null) return false;
      if (now() - since < LONGEST_HOLD_MS) return true;
      since = null;
      return false;
    },
  };
}
