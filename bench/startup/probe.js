// Runs in the program's main page (injected through VELMO_TEST_USER_SCRIPT,
// after a first line `const benchRoundTrip = true|false; const
// benchFullVisuals = true|false;`). Once the player
// has started it times command round trips through the bridge (when asked),
// then plays the playlist the benchmark saved (a short song, then two
// 60-minute ones, the second of variable bit rate without a seek table),
// seeks in each long song, and writes every figure as a "[bench] ..." line to
// the diagnostic log, ending with "[bench] steady" while the last song plays
// on, or "[bench] failed: ..." .
(() => {
  if (location.pathname !== '/' && location.pathname !== '/index.html') return;
  const vel = window.__vel;
  const log = (text) => vel.invoke('diag_log', { text: `[bench] ${text}` });
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const until = async (test, ms, what, every = 20) => {
    const end = performance.now() + ms;
    while (!test()) {
      if (performance.now() > end) throw new Error(`no ${what} within ${ms} ms`);
      await pause(every);
    }
  };
  const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];

  // The player's media elements, seen as it plays them; each `playing`
  // event settles the one waiter, if any.
  const seen = new WeakSet();
  let waiter = null;
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function (...args) {
    if (!seen.has(this)) {
      seen.add(this);
      this.addEventListener('playing', () => waiter?.resolve(this));
      this.addEventListener('error', () => waiter?.reject(new Error(`media error ${this.error?.code}`)));
    }
    return play.apply(this, args);
  };
  // Does `act` and answers the milliseconds until the next `playing` event.
  const time_to_playing = (act, ms = 60000) => new Promise((resolve, reject) => {
    const start = performance.now();
    const timer = setTimeout(() => { waiter = null; reject(new Error(`no playing event within ${ms} ms`)); }, ms);
    const settle = (fn) => (value) => { clearTimeout(timer); waiter = null; fn(value); };
    waiter = {
      resolve: settle((el) => resolve({ ms: performance.now() - start, el })),
      reject: settle(reject),
    };
    act();
  });
  // A seek during playback over data the element can fetch fires no new
  // `playing`: the element plays again once its time moves on from the
  // target (before that it may still tell the time it left).
  // `at` is a share of the song's 60 minutes: a variable bit rate song
  // without a seek table may first tell a length estimated from its start.
  const LONG_SONG_S = 3600;
  async function time_to_play_on(el, at) {
    const target = LONG_SONG_S * at;
    const start = performance.now();
    el.currentTime = target;
    // A first seek may take seconds on a busy machine: a slow figure is still a figure.
    await until(() => !el.seeking && el.currentTime > target && el.currentTime < target + 2, 60000,
      'playing after the seek', 2);
    return performance.now() - start;
  }

  // The page's clock may tick in whole milliseconds. A call's duration is
  // read finer: it starts right at a tick and, once it is answered, a tight
  // loop counts its turns up to the next tick; the turns one whole tick takes
  // turn that count into the part of the tick that was left.
  const next_tick = () => {
    const now = performance.now();
    let t;
    while ((t = performance.now()) === now);
    return t;
  };
  const turns_to_next_tick = () => {
    const now = performance.now();
    let turns = 0;
    while (performance.now() === now) turns++;
    return { now, turns };
  };
  function clock_shape() {
    const ticks = [];
    const turns = [];
    let t = next_tick();
    for (let i = 0; i < 21; i++) {
      const next = turns_to_next_tick();
      turns.push(next.turns);
      const after = performance.now();
      ticks.push(after - t);
      t = after;
    }
    ticks.sort((a, b) => a - b);
    turns.sort((a, b) => a - b);
    return { tick: ticks[0], turns: Math.max(1, quantile(turns, 0.5)) };
  }
  async function timed_call(clock, cmd, args) {
    const start = next_tick();
    await vel.invoke(cmd, args);
    const end = turns_to_next_tick();
    const left = Math.min(1, end.turns / clock.turns);
    return end.now + clock.tick * (1 - left) - start;
  }

  async function round_trips(clock, cmd, args, count) {
    const took = [];
    for (let i = 0; i < count; i++) took.push(await timed_call(clock, cmd, args));
    return took.sort((a, b) => a - b);
  }
  async function log_round_trips(clock, label, cmd, args, count) {
    const took = await round_trips(clock, cmd, args, count);
    const f = (v) => v.toFixed(3);
    log(`round_trip ${label} n=${count} median=${f(quantile(took, 0.5))} p99=${f(quantile(took, 0.99))}`);
  }

  async function run() {
    const button = (id) => document.querySelector(`#webamp #main-window #${id}`);
    await until(() => document.querySelectorAll('#webamp #playlist-window .track-cell').length >= 2 && button('play'),
      60000, 'player with the saved playlist');
    // The page carries on with start-up work after the hand-over; the
    // figures are taken once it has settled.
    await pause(2000);

    if (benchRoundTrip) {
      const clock = clock_shape();
      log(`clock tick ${clock.tick.toFixed(3)} ms, ${clock.turns} turns`);
      await round_trips(clock, 'splash_text', {}, 100);
      await log_round_trips(clock, 'splash_text', 'splash_text', {}, 2000);
      await log_round_trips(clock, 'splash_set_100k', 'splash_set', { text: 'x'.repeat(100 * 1024) }, 200);
      await vel.invoke('splash_set', { text: '' });
    }

    // Full-screen visuals run through the plays; a click() is no input
    // that would end them.
    if (typeof benchFullVisuals !== 'undefined' && benchFullVisuals) {
      document.querySelector('#bar button.vis').click();
      await until(() => document.body.classList.contains('saver'), 5000, 'full-screen visuals');
      await pause(1500);
    }

    const first = await time_to_playing(() => button('play').click());
    log(`play_to_playing ${first.ms.toFixed(1)}`);
    const next = await time_to_playing(() => button('next').click());
    log(`next_to_playing ${next.ms.toFixed(1)}`);
    // The first seek reaches data not fetched yet; the later ones are
    // reported apart from it.
    const seeks = async (el, label, targets) => {
      await until(() => el.duration > 3000 && el.currentTime > 0.5, 15000, `progress in the ${label} song`);
      for (const [i, at] of targets.entries()) {
        const first = i === 0 ? 'first' : 'again';
        log(`seek_to_playing ${label === 'long' ? first : `${label}_${first}`} ${at} ${(await time_to_play_on(el, at)).toFixed(1)}`);
        const resumed = el.currentTime;
        await until(() => el.currentTime > resumed + 0.3, 15000, 'progress after the seek');
      }
    };
    await seeks(next.el, 'long', [0.9, 0.5, 0.9, 0.5, 0.9]);
    const vbr = await time_to_playing(() => button('next').click());
    await seeks(vbr.el, 'vbr', [0.9, 0.5, 0.9]);
    log('steady');
  }

  addEventListener('load', () => run().catch((e) => log(`failed: ${e.message}`)));
})();
