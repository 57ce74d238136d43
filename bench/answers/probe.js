// Runs in the program's main page (injected through VELMO_TEST_USER_SCRIPT).
// Once the player shows its saved playlist it presses play, then sends a
// command every second and measures each wait from the moment the command
// was due to its answer, so a page that stalls counts the whole stall. Every
// 30 s it writes "[answers] <seconds> s: longest wait <ms> ms, <n> sent" to
// the diagnostic log (the longest since the start), and each wait over 1 s
// as it happens, and each stretch over 300 ms in which the page ran no timer,
// with when it ended, to tell what held it.
(() => {
  if (location.pathname !== '/' && location.pathname !== '/index.html') return;
  const vel = window.__vel;
  const log = (text) => vel.invoke('diag_log', { text: `[answers] ${text}` });
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const EVERY_MS = 1000;
  const REPORT_EVERY = 30;
  const LONG_WAIT_MS = 1000;

  async function run() {
    const button = (id) => document.querySelector(`#webamp #main-window #${id}`);
    while (!(document.querySelector('#webamp #playlist-window .track-cell') && button('play'))) await pause(100);
    button('play').click();
    const start = performance.now();
    let longest = 0;
    for (let n = 1; ; n++) {
      const due = start + n * EVERY_MS;
      await pause(Math.max(0, due - performance.now()));
      await vel.invoke('splash_text', {});
      const wait = performance.now() - due;
      if (wait > LONG_WAIT_MS) log(`wait of ${wait.toFixed(0)} ms at ${n} s`);
      longest = Math.max(longest, wait);
      if (n % REPORT_EVERY === 0) log(`${n} s: longest wait ${longest.toFixed(0)} ms, ${n} sent`);
    }
  }

  // What held the page: a timer due every 50 ms that comes much later was
  // held by a task that long; logged with when it ended.
  const HELD_MS = 300;
  let last = performance.now();
  setInterval(() => {
    const t = performance.now();
    if (t - last > HELD_MS) log(`the page was held ${(t - last).toFixed(0)} ms until ${(t / 1000).toFixed(1)} s`);
    last = t;
  }, 50);

  addEventListener('load', () => run().catch((e) => log(`failed: ${e.message}`)));
})();
