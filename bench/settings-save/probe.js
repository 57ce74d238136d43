// Runs in the program's main page (injected through VELMO_TEST_USER_SCRIPT).
// Once the player shows its saved playlist it presses play, so that the page
// saves its settings every few seconds, and logs "[save-bench] playing".
// Every 10 s the playlist's order is turned round, so that the next save
// sends the whole playlist again, not only the settings around it. Every
// stretch over 100 ms in which the page ran no timer is logged as
// "[save-bench] page held <ms> ms": the page's own share of a save.
(() => {
  if (location.pathname !== '/' && location.pathname !== '/index.html') return;
  globalThis.__vel_test_reach_page = true;
  const log = (text) => window.__vel.invoke('diag_log', { text: `[save-bench] ${text}` });
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  async function run() {
    const button = (id) => document.querySelector(`#webamp #main-window #${id}`);
    while (!(document.querySelector('#webamp #playlist-window .track-cell') && button('play'))) await pause(100);
    button('play').click();
    log('playing');
    const { webamp } = await window.__vel_test_page;
    setInterval(() => webamp.store.dispatch({ type: 'REVERSE_LIST' }), 10000);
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
