// Shared by the probes that play songs in a page: waiting on a media event or
// a condition (within `ms` times the tests' wait scale: callers pass the
// unscaled figure), and playing a song through, seeking to 90 % on the way.
const probeWhen = (el, event, ms) => new Promise((resolve, reject) => {
  const limit = ms * probeWaitScale;
  const timer = setTimeout(() => reject(new Error(`no ${event} within ${limit} ms`)), limit);
  el.addEventListener(event, () => { clearTimeout(timer); resolve(); }, { once: true });
  el.addEventListener('error', () => { clearTimeout(timer); reject(new Error(`media error ${el.error && el.error.code}`)); }, { once: true });
});
const probeUntil = (test, ms) => new Promise((resolve, reject) => {
  const start = Date.now();
  const check = () => (test() ? resolve() : Date.now() - start > ms * probeWaitScale ? reject(new Error('timed out')) : setTimeout(check, 50));
  check();
});
// The web view's player can stay paused for buffering over a song it holds
// whole (the end of buffering is missed when it comes while the pause for
// buffering is still under way): the element claims to play and its time
// stands still. The program's audio engine restarts such a player by pausing
// and playing again, so the probe does the same, and logs it, from the start to
// the end. Time standing still over data not yet loaded is left alone: a
// source that stops short still fails. Returns the function that stops it.
function probeRestartWhenStuck(audio, label, log) {
  let still = { t: -1, since: Date.now() };
  const holds_next_second = (t) => {
    const want = Math.min(t + 1, audio.duration);
    for (let i = 0; i < audio.buffered.length; i++) {
      if (audio.buffered.start(i) <= t + 0.01 && audio.buffered.end(i) >= want - 0.01) return true;
    }
    return false;
  };
  const timer = setInterval(() => {
    const t = audio.currentTime;
    if (audio.paused || audio.ended || audio.seeking || still.t !== t) {
      still = { t, since: Date.now() };
      return;
    }
    if (Date.now() - still.since < 1500 || !holds_next_second(t)) return;
    still.since = Date.now();
    log(`${label} restarted a player stuck at ${t.toFixed(2)} s`);
    audio.pause();
    audio.play().catch(() => {});
  }, 250);
  return () => clearInterval(timer);
}

// Logs "{label} played, duration D, seeked to F, ended" or "{label} failed: why".
// `start_ms` bounds the wait for playback to begin (a cold media stack on a
// busy machine takes longest), `step_ms` each wait after it (the seek, the end).
async function probePlayAndSeek(src, label, log, start_ms = 10000, step_ms = 10000) {
  const audio = new Audio();
  audio.crossOrigin = 'anonymous';
  audio.src = src;
  const stop_restarting = probeRestartWhenStuck(audio, label, log);
  try {
    await audio.play();
    await probeUntil(() => audio.currentTime > 0.3, start_ms);
    const duration = audio.duration;
    const seeked = probeWhen(audio, 'seeked', step_ms);
    audio.currentTime = duration * 0.9;
    await seeked;
    const at = audio.currentTime;
    await probeWhen(audio, 'ended', step_ms);
    await log(`${label} played, duration ${duration.toFixed(1)}, seeked to ${(at / duration).toFixed(2)}, ended`);
  } catch (e) {
    await log(`${label} failed: ${e.message}`);
  } finally {
    stop_restarting();
    audio.removeAttribute('src');
    audio.load();
  }
}
