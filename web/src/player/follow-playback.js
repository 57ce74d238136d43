// Following what plays without waking an idle page: `fn` runs every `ms`
// while the player plays, and otherwise once after each change of the
// player's state (a song chosen, a seek, a pause), since a paused or stopped
// player moves only when the user acts. Changes that come together run `fn`
// once. Answers the function that ends the following.
export function follow_playback(store, ms, fn, timers = globalThis) {
  let every = null;
  let queued = false;
  const run_once = () => {
    queued = false;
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
    if (!queued) {
      queued = true;
      queueMicrotask(run_once);
    }
  };
  const unsubscribe = store.subscribe(follow);
  follow();
  return () => {
    unsubscribe();
    if (every !== null) timers.clearInterval(every);
    every = null;
  };
}
