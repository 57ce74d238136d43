// Runs in every page of the program (injected through
// VELMO_TEST_USER_SCRIPT, after a first line `const framesState = 'playing' |
// 'paused' | 'stopped' | 'cycle'; const framesSeconds = N; const
// framesClickSeconds = N;`). It counts, without
// changing the page, what each of the page's loops costs: every animation
// frame callback, timer callback and media time update is timed and booked
// to the place in the page's code that asked for it (the first frame of the
// asking call's stack inside the page's own scripts), with a little of the
// callback's text for callbacks whose code has no map.
//
// The main page leaves the player as asked (the long song playing, paused
// after playing, or stopped as it started), writes "[frames] begin" to the
// diagnostic log, counts for framesSeconds, writes "[frames] stop", one
// "[frames] loop ..." line per place, "[frames] end <page> <frames>
// <seconds>" and "[frames] done"; other pages
// answer the main page's begin and end through local storage events with
// lines of their own. "[frames] failed: ..." when the player cannot be set up.
(() => {
  const vel = window.__vel;
  if (!vel) return;
  const page = location.pathname.replace(/^\/$/, '/index.html');
  const log = (text) => vel.invoke('diag_log', { text: `[frames] ${text}` }).catch(() => {});
  const now = () => performance.now();
  const real = {
    raf: window.requestAnimationFrame.bind(window),
    set_timeout: window.setTimeout.bind(window),
    set_interval: window.setInterval.bind(window),
    add_listener: EventTarget.prototype.addEventListener,
  };

  // The presets' pictures as they reach the visuals window's canvas (a
  // bitmap renderer), so that a still can be told from a still picture.
  let pictures = 0;
  const bitmaps = window.ImageBitmapRenderingContext?.prototype;
  const transfer = bitmaps?.transferFromImageBitmap;
  if (transfer) bitmaps.transferFromImageBitmap = function (bitmap) {
    pictures++;
    return transfer.call(this, bitmap);
  };

  // place -> { kind, runs, ms, max, text }
  const places = new Map();
  let frames = new Set();
  let counting = false;

  // The first stack line from the page's own scripts: "file:line:column".
  const asker = () => {
    for (const line of String(new Error().stack).split('\n')) {
      const at = line.match(/(\/assets\/[^\s)]+?):(\d+):(\d+)\)?$/);
      if (at) return `${at[1]}:${at[2]}:${at[3]}`;
    }
    return 'unknown';
  };
  const snippet = (fn) => String(fn).replace(/\s+/g, ' ').slice(0, 90);
  // A loop that asks again with the same function is booked without reading
  // the stack again.
  const known = new WeakMap();
  const entry = (kind, fn) => {
    const seen = known.get(fn);
    if (seen?.kind === kind) return seen;
    const key = `${kind} ${asker()}`;
    let e = places.get(key);
    if (!e) places.set(key, (e = { kind, runs: 0, ms: 0, max: 0, text: snippet(fn) }));
    known.set(fn, e);
    return e;
  };
  const timed = (e, fn, self, args) => {
    const start = now();
    try {
      return fn.apply(self, args);
    } finally {
      if (counting) {
        const took = now() - start;
        e.runs++;
        e.ms += took;
        e.max = Math.max(e.max, took);
      }
    }
  };

  window.requestAnimationFrame = function (fn) {
    if (typeof fn !== 'function') return real.raf(fn);
    const e = entry('frame', fn);
    return real.raf((t) => {
      if (counting) frames.add(t);
      return timed(e, fn, this, [t]);
    });
  };
  window.setTimeout = function (fn, ...rest) {
    if (typeof fn !== 'function') return real.set_timeout(fn, ...rest);
    const e = entry('timeout', fn);
    return real.set_timeout((...args) => timed(e, fn, this, args), ...rest);
  };
  window.setInterval = function (fn, ...rest) {
    if (typeof fn !== 'function') return real.set_interval(fn, ...rest);
    const e = entry(`interval-${rest[0] ?? 0}`, fn);
    return real.set_interval((...args) => timed(e, fn, this, args), ...rest);
  };
  // The time display and whatever else follows the song's position listen
  // to the media elements' time updates.
  EventTarget.prototype.addEventListener = function (type, listener, ...rest) {
    if (type !== 'timeupdate' || typeof listener !== 'function') return real.add_listener.call(this, type, listener, ...rest);
    const e = entry('timeupdate', listener);
    return real.add_listener.call(this, type, function (...args) { return timed(e, listener, this, args); }, ...rest);
  };

  const begin = () => {
    for (const e of places.values()) Object.assign(e, { runs: 0, ms: 0, max: 0 });
    frames = new Set();
    counting = true;
    return now();
  };
  const report = async (started) => {
    counting = false;
    const seconds = (now() - started) / 1000;
    if (page === '/index.html') await log('stop');
    for (const [key, e] of places) {
      if (!e.runs) continue;
      const [kind, place] = key.split(' ');
      await log(`loop ${page} ${kind} ${place} ${e.runs} ${e.ms.toFixed(2)} ${e.max.toFixed(2)} ${e.text}`);
    }
    await log(`end ${page} ${frames.size} ${seconds.toFixed(3)}`);
  };

  if (page !== '/index.html') {
    // Other pages count over the same span as the main page.
    let started = null;
    real.add_listener.call(window, 'storage', (event) => {
      if (event.key !== 'vel-frames') return;
      if (event.newValue === 'begin') started = begin();
      else if (event.newValue === 'end' && started !== null) report(started);
    });
    return;
  }

  const pause = (ms) => new Promise((resolve) => real.set_timeout(resolve, ms));
  const until = async (test, ms, what) => {
    const end = now() + ms;
    while (!test()) {
      if (now() > end) throw new Error(`no ${what} within ${ms} ms`);
      await pause(50);
    }
  };
  const status = () => document.querySelector('#webamp #main-window')?.className ?? '';
  const button = (id) => document.querySelector(`#webamp #main-window #${id}`);

  // The cycle: the long song plays on with the playlist repeating, and a
  // "Next preset" click through the visuals window's context menu every
  // framesClickSeconds. The picture the visuals window shows (Code Rain's
  // canvas while it stands in, else the presets') is shrunk to 16x16 four
  // times a second: the longest time it stands still while the song plays;
  // each still over 5 s with the presets' pictures that came meanwhile
  // ("[frames] still ..."; none came: a dead picture); the longest still in
  // the 10 s after each click ("[frames] click <n> <s>"). It ends in
  // "[frames] stills <longest s> <over 5 s> <clicks> <clicks that found no
  // item> <longest with no picture coming s> <such over 5 s>".
  const watch_cycle = (started) => {
    const shown = () => document.querySelector('#webamp .gen-window canvas.code-rain') ??
      document.querySelector('#webamp .gen-window canvas');
    const small = Object.assign(document.createElement('canvas'), { width: 16, height: 16 });
    const ctx = small.getContext('2d', { willReadFrequently: true });
    const picture = () => {
      const canvas = shown();
      if (!canvas?.width || !canvas.height) return 'none';
      ctx.clearRect(0, 0, 16, 16);
      try {
        ctx.drawImage(canvas, 0, 0, 16, 16);
      } catch {
        return 'unreadable';
      }
      return ctx.getImageData(0, 0, 16, 16).data.join();
    };
    let last = null;
    let since = null;
    let pictures_since = 0;
    let longest = 0;
    let over_5 = 0;
    let longest_dead = 0;
    let dead_over_5 = 0;
    const end_still = (t) => {
      const s = (t - since) / 1000;
      const came = pictures - pictures_since;
      longest = Math.max(longest, s);
      if (!came) longest_dead = Math.max(longest_dead, s);
      if (s > 5) {
        over_5++;
        if (!came) dead_over_5++;
        log(`still ${s.toFixed(1)} s from ${((since - started) / 1000).toFixed(0)} s, ${came} pictures came meanwhile`);
      }
    };
    // The click being followed: when, and the picture's latest change.
    let click = null;
    const follow_click = (t, changed) => {
      if (!click) return;
      if (changed) click.changed_at = t;
      click.longest = Math.max(click.longest, t - click.changed_at);
      if (t - click.at < 10000) return;
      log(`click ${clicks} ${(click.longest / 1000).toFixed(2)}`);
      click = null;
    };
    const sample = () => {
      const t = now();
      const seen = picture();
      follow_click(t, seen !== last);
      const playing = /\bplay\b/.test(status());
      if (playing && seen === last && since !== null) return;
      if (since !== null) end_still(t);
      since = playing ? t : null;
      pictures_since = pictures;
      last = seen;
    };
    let clicks = 0;
    let missed = 0;
    const next_preset = () => {
      const canvas = shown();
      const r = canvas?.getBoundingClientRect();
      canvas?.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: r.x + 5, clientY: r.y + 5 }));
      const item = [...document.querySelectorAll('.vel-eject .item')].find((i) => i.textContent === 'Next preset');
      if (item && !item.classList.contains('disabled')) {
        item.click();
        log(`next preset ${++clicks}`);
        click = { at: now(), changed_at: now(), longest: 0 };
      } else {
        missed++;
        dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
      }
    };
    const timers = [real.set_interval(sample, 250), real.set_interval(next_preset, framesClickSeconds * 1000)];
    return () => {
      timers.forEach(clearInterval);
      if (since !== null) end_still(now());
      return log(`stills ${longest.toFixed(1)} ${over_5} ${clicks} ${missed} ${longest_dead.toFixed(1)} ${dead_over_5}`);
    };
  };

  async function run() {
    await until(() => document.querySelectorAll('#webamp #playlist-window .track-cell').length >= 2 && button('play'),
      180000, 'player with the saved playlist');
    if (framesState !== 'stopped') {
      button('play').click();
      await until(() => /\bplay\b/.test(status()), 60000, 'playing');
      // The long song, which plays on through the count.
      button('next').click();
      await pause(1000);
      await until(() => /\bplay\b/.test(status()), 60000, 'playing the long song');
    }
    if (framesState === 'cycle' && !button('repeat').classList.contains('selected')) button('repeat').click();
    if (framesState === 'paused') {
      button('pause').click();
      await until(() => /\bpause\b/.test(status()), 60000, 'paused');
    }
    // The page's own start-up work (the HD skin, the library, the shaders)
    // ends first.
    await pause(8000);
    localStorage.setItem('vel-frames', 'begin');
    await log('begin');
    const started = begin();
    const end_cycle = framesState === 'cycle' ? watch_cycle(started) : null;
    await pause(framesSeconds * 1000);
    localStorage.setItem('vel-frames', 'end');
    await report(started);
    await end_cycle?.();
    localStorage.removeItem('vel-frames');
    await log('done');
  }

  real.add_listener.call(window, 'load', () => run().catch((e) => log(`failed: ${e.message}`)));
})();
