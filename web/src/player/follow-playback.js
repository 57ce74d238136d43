// Following what plays without waking an idle page: `fn` runs every `ms`
// while the player plays; otherwise a change of the player's state (a song
// chosen, a seek, a pause) has it run once, `ms` after the first change of a
// burst, since a paused or stopped player moves only when the user acts and a
// window drag changes the state at every move. Answers the function that ends
// the following.
export function follow_playback(store, ms, fn, timers = globalThis) {
  let every = null;
  let once = null;
  const run_once = () => {
    once = null;
    fn();
  };
  const follow = () => {
    if (store.getState().media.status === 'PLAYING') {
      every ??= timers.setInterval(fn, ms);
      return;
    }
    if (every !== null) {
      timers.clearInterval(every);
      every = null;
    }
    once ??= timers.setTimeout(run_once, ms);
  };
  const unsubscribe = store.subscribe(follow);
  follow();
  return () => {
    unsubscribe();
    timers.clearInterval(every);
    timers.clearTimeout(once);
    every = null;
    once = null;
  };
}
