// The time display blinks while the player is paused: shown a second, hidden
// a second. The player's stylesheet does it with a CSS animation, which makes
// the web view redraw the page at every display frame; here a class on the
// player's root, switched once a second only while paused, does it instead
// (main.css turns the animation off).

const BLINK_MS = 1000;
const HIDDEN_CLASS = 'vel-blink-off';

export function follow_paused_blink(store, root, timers = globalThis) {
  let blinking = null;
  const follow = () => {
    const paused = store.getState().media.status === 'PAUSED';
    if (paused === (blinking !== null)) return;
    root.classList.remove(HIDDEN_CLASS);
    if (paused) {
      blinking = timers.setInterval(() => root.classList.toggle(HIDDEN_CLASS), BLINK_MS);
    } else {
      timers.clearInterval(blinking);
      blinking = null;
    }
  };
  store.subscribe(follow);
  follow();
}
