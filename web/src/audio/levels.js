// Automatic levelling: each song gets a gain from its loudness, computed once
// by decoding the whole file, cached by song and kept in local storage
// between runs. Shared by the audio engine and the page.

import { decoded, path_of_url } from '../back-end/bridge.js';

const LEVELS_STORAGE_KEY = 'vel.levels';
const TARGET_RMS = 0.12;
const MIN_GAIN = 0.2;
const MAX_GAIN = 5;
const KEEP_ENTRIES = 5000;
const SAVE_DELAY_MS = 2000;

// Decoding keeps the whole song in memory as floats: a long mix would exhaust
// the web view, so such songs are left at gain 1 (and not cached).
const MAX_LEVEL_SECONDS = 30 * 60;
const MAX_LEVEL_BYTES = 300 * 1024 * 1024;

// A song's key: its path when the address leads back to one (the media
// server's address changes with every run, the path does not), else the
// decoded address; lower-cased.
function level_key(url, path_of_url = () => null) {
  const path = path_of_url(url);
  if (path) return path.toLowerCase();
  return (decoded(url) ?? String(url)).toLowerCase();
}

// The gain that brings the mid signal of a song to the target loudness
// without clipping its peak.
function level_gain(left, right = left) {
  const n = left.length;
  let sum = 0;
  let peak = 0;
  for (let i = 0; i < n; i++) {
    const m = (left[i] + right[i]) * 0.5;
    sum += m * m;
    const a = Math.abs(m);
    if (a > peak) peak = a;
  }
  const rms = n ? Math.sqrt(sum / n) : 0;
  let gain = rms > 0.000001 ? Math.min(MAX_GAIN, Math.max(MIN_GAIN, TARGET_RMS / rms)) : 1;
  if (peak > 0.000001) gain = Math.min(gain, 0.99 / peak);
  return gain;
}

function load_gains(storage) {
  const gains = new Map();
  try {
    const data = JSON.parse(storage?.getItem(LEVELS_STORAGE_KEY) ?? 'null');
    if (data && typeof data === 'object' && !Array.isArray(data)) {
      for (const [k, v] of Object.entries(data)) if (Number.isFinite(v)) gains.set(k, v);
    }
  } catch {
    // An unreadable store starts empty.
  }
  return gains;
}

// env: storage (getItem/setItem), fetch, decode (ArrayBuffer -> AudioBuffer),
// probe_duration (url -> seconds; NaN, 0 or Infinity when unknown), set_timeout, clear_timeout,
// and optionally path_of_url (address -> song path or null).
export function make_level_store(env) {
  const key_of = (url) => level_key(url, env.path_of_url);
  const gains = load_gains(env.storage);
  const inflight = new Map();
  // Songs too long or too large to decode, not read again while the page lives.
  const skipped = new Set();
  let tail = Promise.resolve();
  let auto = true;
  let reapply = () => {};
  let save_timer = null;

  function save_soon() {
    if (save_timer != null) env.clear_timeout(save_timer);
    save_timer = env.set_timeout(() => {
      save_timer = null;
      try {
        const kept = [...gains].slice(-KEEP_ENTRIES);
        env.storage.setItem(LEVELS_STORAGE_KEY, JSON.stringify(Object.fromEntries(kept)));
      } catch {
        // Playback does not depend on the store being written.
      }
    }, SAVE_DELAY_MS);
  }

  // Only a song known to be short enough is decoded: the web view gives a
  // long variable-rate mp3 without a seek table a duration of 0 or none at
  // first, and decoding an hour of it took gigabytes. A duration not learnt
  // counts as a failed analysis, tried again when the song next loads.
  async function measure(url) {
    const seconds = await env.probe_duration(url).catch(() => NaN);
    if (!(seconds > 0)) throw new Error('the duration is not known');
    if (seconds > MAX_LEVEL_SECONDS) return null;
    const res = await env.fetch(url);
    if (!res.ok) throw new Error(`HTTP ${res.status}`);
    if (Number(res.headers.get('content-length')) > MAX_LEVEL_BYTES) {
      res.body?.cancel?.().catch?.(() => {});
      return null;
    }
    const data = await res.arrayBuffer();
    if (data.byteLength > MAX_LEVEL_BYTES) return null;
    const buf = await env.decode(data);
    if (buf.duration > MAX_LEVEL_SECONDS) return null;
    const left = buf.getChannelData(0);
    return level_gain(left, buf.numberOfChannels > 1 ? buf.getChannelData(1) : left);
  }

  async function run(url, key) {
    if (gains.has(key)) return gains.get(key);
    let gain;
    try {
      gain = await measure(url);
    } catch {
      return 1;
    }
    if (gain == null) {
      skipped.add(key);
      return 1;
    }
    gains.set(key, gain);
    save_soon();
    return gain;
  }

  return {
    get auto() {
      return auto;
    },
    set_auto(on) {
      auto = !!on;
      reapply();
    },
    set_reapply(fn) {
      reapply = fn;
    },
    cached(url) {
      return gains.get(key_of(url));
    },
    // One analysis at a time; a second request for the same song shares the first.
    analyse(url) {
      const key = key_of(url);
      if (gains.has(key)) return Promise.resolve(gains.get(key));
      if (skipped.has(key)) return Promise.resolve(1);
      if (inflight.has(key)) return inflight.get(key);
      const p = tail.then(() => run(url, key));
      tail = p;
      inflight.set(key, p);
      p.then(() => inflight.delete(key));
      return p;
    },
  };
}

// The media element reads only the header to learn the duration. A duration
// of 0 or Infinity at first is the web view's "not known yet": it is read
// again until a real one comes, Infinity standing if none does.
const PROBE_MS = 10000;
const PROBE_POLL_MS = 250;

function probe_duration(url) {
  return new Promise((resolve) => {
    const a = document.createElement('audio');
    let timer = null;
    let poll = null;
    const done = (v) => {
      clearTimeout(timer);
      clearInterval(poll);
      a.removeAttribute('src');
      a.load();
      resolve(v);
    };
    const known = () => {
      const d = a.duration;
      if (Number.isFinite(d) && d > 0) done(d);
    };
    timer = setTimeout(() => done(a.duration === Infinity ? Infinity : NaN), PROBE_MS);
    a.preload = 'metadata';
    a.crossOrigin = 'anonymous';
    a.addEventListener('loadedmetadata', () => {
      known();
      poll ??= setInterval(known, PROBE_POLL_MS);
    }, { once: true });
    a.addEventListener('durationchange', known);
    a.addEventListener('error', () => done(NaN), { once: true });
    a.src = url;
  });
}

export function browser_level_env() {
  let offline = null;
  let storage = null;
  try {
    storage = globalThis.localStorage;
  } catch {
    // Storage may be refused; levels then live for this page only.
  }
  return {
    storage,
    fetch: (url) => fetch(url),
    decode: (data) => {
      offline ??= new OfflineAudioContext(2, 1, 44100);
      return offline.decodeAudioData(data);
    },
    probe_duration,
    path_of_url,
    set_timeout: (f, ms) => setTimeout(f, ms),
    clear_timeout: (t) => clearTimeout(t),
  };
}
