// Shared by the probes that wait on the page: a short pause, waiting until
// a test (plain or async) gives a value within `ms` times the tests' wait
// scale, failing with what was awaited, and the playlist's rows.
const probePause = () => new Promise((r) => setTimeout(r, 50));
const probeWaitFor = async (test, ms, what) => {
  const end = Date.now() + ms * probeWaitScale;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error(`no ${what} within ${ms} ms`);
    await probePause();
  }
};
// Waits until `read` gives the same text for `holdMs` (a layout the window
// manager or the start-up is done with), within `ms` times the wait scale;
// gives that text.
const probeWaitStable = async (read, holdMs, ms, what) => {
  let last = read();
  let since = Date.now();
  await probeWaitFor(() => {
    const now = read();
    if (now !== last) [last, since] = [now, Date.now()];
    return Date.now() - since >= holdMs;
  }, ms, what);
  return last;
};
// The playlist's song rows, in order.
const probeRows = () => [...document.querySelectorAll('#webamp #playlist-window .playlist-track-titles .track-cell')];
