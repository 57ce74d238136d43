// Shared by the probes that play songs in a page: waiting on a media event or
// a condition (within `ms` times the tests' wait scale), and playing a song
// through, seeking to 90 % on the way.
const probeWhen = (el, event, ms) => new Promise((resolve, reject) => {
  const timer = setTimeout(() => reject(new Error(`no ${event} within ${ms} ms`)), ms * probeWaitScale);
  el.addEventListener(event, () => { clearTimeout(timer); resolve(); }, { once: true });
  el.addEventListener('error', () => { clearTimeout(timer); reject(new Error(`media error ${el.error && el.error.code}`)); }, { once: true });
});
const probeUntil = (test, ms) => new Promise((resolve, reject) => {
  const start = Date.now();
  const check = () => (test() ? resolve() : Date.now() - start > ms * probeWaitScale ? reject(new Error('timed out')) : setTimeout(check, 50));
  check();
});
// Logs "{label} played, duration D, seeked to F, ended" or "{label} failed: why".
// `start_ms` bounds the wait for playback to begin (a cold media stack on a
// busy machine takes longest), `step_ms` each wait after it (the seek, the end).
async function probePlayAndSeek(src, label, log, start_ms = 10000, step_ms = 10000) {
  const audio = new Audio();
  audio.crossOrigin = 'anonymous';
  audio.src = src;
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
    audio.removeAttribute('src');
    audio.load();
  }
}
