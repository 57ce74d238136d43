// Runs in the program's main page (injected through VELMO_TEST_USER_SCRIPT).
// Once the player shows its saved playlist it presses play, so that the page
// saves its settings every 2 s, and logs "[save-bench] playing". Every
// stretch over 100 ms in which the page ran no timer is logged as
// "[save-bench] page held <ms> ms": the page's own share of a save.
(() => {
  if (location.pathname !== '/' && location.pathname !== '/index.html') return;
  const log = (text) => window.__vel.invoke('diag_log', { text: `[save-bench] ${text}` });
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  async function run() {
    const button = (id) => document.querySelector(`#webamp #main-window #${id}`);
    while (!(document.querySelector('#webamp #playlist-window .track-cell') && button('play'))) await pause(100);
    button('play').click();
    log('playing');
  }

  const HELD_MS = 100;
  let last = performance.now();
  setInterval(() => {
    const t = performance.now();
    if (t - last > HELD_MS) log(`page held ${(t - last).toFixed(0)} ms`);
    last = t;
  }, 20);

  addEventListener('load', () => run().catch((e) => log(`failed: ${e.message}`)));
})();
