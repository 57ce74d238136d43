// Runs in the program's main page (injected through VELMO_TEST_USER_SCRIPT,
// after a first line `const benchIdle = 'stopped' | 'paused';`). Once the
// player shows the saved playlist it leaves the player as asked (stopped as
// it started, or paused after a few seconds of play) and writes
// "[bench] idle_ready" to the diagnostic log, or "[bench] failed: ...".
(() => {
  if (location.pathname !== '/' && location.pathname !== '/index.html') return;
  const vel = window.__vel;
  const log = (text) => vel.invoke('diag_log', { text: `[bench] ${text}` });
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const until = async (test, ms, what) => {
    const end = performance.now() + ms;
    while (!test()) {
      if (performance.now() > end) throw new Error(`no ${what} within ${ms} ms`);
      await pause(50);
    }
  };
  const status = () => document.querySelector('#webamp #main-window')?.className ?? '';

  async function run() {
    const button = (id) => document.querySelector(`#webamp #main-window #${id}`);
    await until(() => document.querySelectorAll('#webamp #playlist-window .track-cell').length >= 2 && button('play'),
      180000, 'player with the saved playlist');
    if (benchIdle === 'paused') {
      button('play').click();
      await until(() => /\bplay\b/.test(status()), 180000, 'playing');
      await pause(3000);
      button('pause').click();
      await until(() => /\bpause\b/.test(status()), 180000, 'paused');
    }
    // The page's own start-up work (the HD skin, the library) ends first.
    await pause(5000);
    log('idle_ready');
  }

  addEventListener('load', () => run().catch((e) => log(`failed: ${e.message}`)));
})();
