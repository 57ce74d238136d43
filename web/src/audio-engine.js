// The player's media object: two decks feeding one Web Audio graph, so that
// the next song can start while the last one finishes (gapless or with an
// equal-power crossfade), followed by equalizer, balance and volume. It also
// levels songs to a common loudness and keeps the last three seconds of the
// mix for the "NO NO" effect.
//
// Everything outside the page (audio context, media elements, clocks, timers,
// storage, fetch) comes in through `env`, so the logic runs under node with
// fakes.

import { browser_level_env, make_level_store } from './levels.js';

export const BANDS = [60, 170, 310, 600, 1000, 3000, 6000, 12000, 14000, 16000];
const TICK_MS = 100;
const RING_SECONDS = 3;
const CURVE_POINTS = 64;
const MIN_FADE = 0.3;
const GAPLESS_LEAD_MS = 15;
const STUCK_MS = 1500;
const NONO_EDGE = 0.012;

// Equal-power curves over 64 points; the fade-out starts from the gain the
// deck has when it begins (normally 1).
export function fade_in_curve() {
  const c = new Float32Array(CURVE_POINTS);
  for (let k = 0; k < CURVE_POINTS; k++) c[k] = Math.sin((k / (CURVE_POINTS - 1)) * Math.PI / 2);
  return c;
}

export function fade_out_curve(from = 1) {
  const c = new Float32Array(CURVE_POINTS);
  for (let k = 0; k < CURVE_POINTS; k++) c[k] = from * Math.cos((k / (CURVE_POINTS - 1)) * Math.PI / 2);
  return c;
}

// Slider 0..100 to decibels -12..+12 (50 is flat).
export function slider_db(v) {
  return (v / 100) * 24 - 12;
}

function deck_duration(deck) {
  const d = deck.audio.duration;
  return Number.isFinite(d) ? d : 0;
}

function remaining(deck) {
  return Math.max(0, deck_duration(deck) - (deck.audio.currentTime || 0));
}

// Whether the element holds the next second of the song from `t` on (or the
// rest of it, when less is left).
function buffered_from(audio, t) {
  const ranges = audio.buffered;
  if (!ranges) return false;
  const want = Math.min(t + 1, Number.isFinite(audio.duration) ? audio.duration : Infinity);
  for (let i = 0; i < ranges.length; i++) {
    if (ranges.start(i) <= t + 0.01 && ranges.end(i) >= want - 0.01) return true;
  }
  return false;
}

function ignore() {}

// Runs f and swallows what it throws or rejects with.
function quietly(f) {
  try {
    const r = f();
    if (r && typeof r.catch === 'function') r.catch(ignore);
    return r;
  } catch {
    return undefined;
  }
}

function browser_env() {
  return {
    AudioContext: globalThis.AudioContext || globalThis.webkitAudioContext,
    create_audio: () => document.createElement('audio'),
    now: () => performance.now(),
    set_timeout: (f, ms) => setTimeout(f, ms),
    clear_timeout: (t) => clearTimeout(t),
    set_interval: (f, ms) => setInterval(f, ms),
    clear_interval: (t) => clearInterval(t),
    page: document,
  };
}

// Module-wide: the page's level store and the engine the player created.
let page_levels = null;
let published = { engine: null, analyser: null };

function levels_of_page() {
  page_levels ??= make_level_store(browser_level_env());
  return page_levels;
}

export function current_engine() {
  return published.engine;
}

export function current_analyser() {
  return published.analyser;
}

// Turns automatic levelling on or off and re-applies the level of every deck
// that holds a song.
export function set_auto_level(on, levels = levels_of_page()) {
  levels.set_auto(on);
}

// Analyses a song ahead of time so its gain is cached when it starts.
export function prepare_level(url, levels = levels_of_page()) {
  if (!levels.auto || !url) return;
  levels.analyse(url).catch(ignore);
}

// Returns the media class the player constructs (without arguments).
// `settings.seconds` is the crossfade length (0 or less: gapless) and
// `settings.canAdvance` whether the playlist has a song to go on to; both are
// read at every use.
export function make_audio_engine(settings, env = browser_env()) {
  const levels = env.levels ?? levels_of_page();

  return class AudioEngine {
    constructor() {
      const ctx = new env.AudioContext();
      this._ctx = ctx;
      this._listeners = new Map();
      this._status = 'STOPPED';
      this._cur = 0;
      this._old = null;
      this._oldTimer = null;
      this._gapT = null;
      this._earlyEnded = false;
      this._fading = false;
      this._eqOn = true;
      this._nonoUntil = 0;
      this._still = { audio: null, t: -1, since: 0 };

      this._mix = ctx.createGain();
      this._dry = ctx.createGain();
      this._preamp = ctx.createGain();
      this._balance = ctx.createStereoPanner();
      this._analyser = ctx.createAnalyser();
      this._analyser.fftSize = 2048;
      this._analyser.smoothingTimeConstant = 0;
      this._volume = ctx.createGain();
      this._mix.connect(this._dry);
      this._dry.connect(this._preamp);

      this._bands = {};
      let prev = this._preamp;
      BANDS.forEach((hz, i) => {
        const f = ctx.createBiquadFilter();
        f.type = i === 0 ? 'lowshelf' : i === BANDS.length - 1 ? 'highshelf' : 'peaking';
        f.frequency.value = hz;
        f.gain.value = 0;
        prev.connect(f);
        prev = f;
        this._bands[hz] = f;
      });
      prev.connect(this._balance);
      // The analyser sees the signal after equalizer and balance but before
      // the volume, so the visuals do not depend on the volume.
      this._balance.connect(this._volume);
      this._volume.connect(ctx.destination);
      this._balance.connect(this._analyser);

      this._install_ring();

      published = { engine: this, analyser: this._analyser };
      levels.set_reapply(() => this._reapply_levels());

      this._decks = [this._make_deck(), this._make_deck()];

      // The web view starts the context suspended until the user acts.
      this._wake = () => {
        if (ctx.state === 'suspended') quietly(() => ctx.resume());
      };
      env.page?.addEventListener('pointerdown', this._wake, true);
      env.page?.addEventListener('keydown', this._wake, true);

      this._tick = env.set_interval(() => this._on_tick(), TICK_MS);
    }

    // The ring holds the last three seconds of the mix (before the dry gain
    // and the equalizer), written block by block by a script processor whose
    // own output stays silent.
    _install_ring() {
      const ctx = this._ctx;
      const len = Math.ceil(ctx.sampleRate * RING_SECONDS);
      this._ring = [new Float32Array(len), new Float32Array(len)];
      this._ringPos = 0;
      this._ringFill = 0;
      this._tap = ctx.createScriptProcessor(2048, 2, 2);
      this._tap.onaudioprocess = (e) => {
        const input = e.inputBuffer;
        const left = input.getChannelData(0);
        const right = input.numberOfChannels > 1 ? input.getChannelData(1) : left;
        this._capture(left, right);
      };
      this._mix.connect(this._tap);
      this._tap.connect(ctx.destination);
    }

    _capture(left, right) {
      const len = this._ring[0].length;
      const n = Math.min(left.length, len);
      const first = Math.min(n, len - this._ringPos);
      this._ring[0].set(left.subarray(0, first), this._ringPos);
      this._ring[1].set(right.subarray(0, first), this._ringPos);
      if (first < n) {
        this._ring[0].set(left.subarray(first, n), 0);
        this._ring[1].set(right.subarray(first, n), 0);
      }
      this._ringPos = (this._ringPos + n) % len;
      this._ringFill = Math.min(len, this._ringFill + left.length);
    }

    _make_deck() {
      const ctx = this._ctx;
      const audio = env.create_audio();
      audio.crossOrigin = 'anonymous';
      audio.preload = 'auto';
      const deck = { audio, url: '', level: ctx.createGain(), gain: ctx.createGain() };
      const source = ctx.createMediaElementSource(audio);
      source.connect(deck.level);
      deck.level.connect(deck.gain);
      deck.gain.connect(this._mix);
      const is_current = () => this._decks[this._cur] === deck;
      audio.addEventListener('timeupdate', () => is_current() && this._emit('timeupdate'));
      audio.addEventListener('durationchange', () => is_current() && this._emit('fileLoaded'));
      audio.addEventListener('playing', () => is_current() && this._emit('playing'));
      audio.addEventListener('ended', () => {
        if (this._old === deck) {
          this._drop_old();
        } else if (is_current()) {
          this._status = 'STOPPED';
          if (!this._earlyEnded) this._emit('ended');
          this._earlyEnded = false;
        }
      });
      audio.addEventListener('error', () => {
        if (is_current() && deck.url) {
          this._status = 'STOPPED';
          this._emit('ended');
        }
      });
      return deck;
    }

    get _deck() {
      return this._decks[this._cur];
    }

    _emit(event) {
      for (const cb of this._listeners.get(event) ?? []) {
        try {
          cb();
        } catch (e) {
          console.error(e);
        }
      }
    }

    // Restarts a stuck player, and announces the end of the song early so the
    // player hands over the next one in time for a gapless start or a
    // crossfade.
    _on_tick() {
      this._unstick();
      if (this._status !== 'PLAYING' || this._earlyEnded) return;
      const deck = this._deck;
      const n = settings.seconds;
      const d = deck_duration(deck);
      const left = d - deck.audio.currentTime;
      // Short songs, and songs without a duration, end normally.
      const due = n <= 0 ? d >= 4 && left > 0.08 && left <= 1.2 : d > 2 * n + 1 && left <= n;
      if (due && !deck.audio.paused && settings.canAdvance) this._announce();
    }

    // The web view's player can stay paused for buffering although the song
    // is fully loaded (it misses the end of buffering when the file arrives
    // while playback starts): the element claims to play, its time stands
    // still and neither the early end nor "ended" ever comes. Time that has
    // not moved for a while over buffered data means such a stuck player,
    // not a slow source; pausing and playing again restarts it.
    _unstick() {
      const audio = this._deck.audio;
      const still = this._still;
      const playing = this._status === 'PLAYING' && this._deck.url && !audio.paused && !audio.ended && !audio.seeking;
      const t = audio.currentTime || 0;
      if (!playing || still.audio !== audio || still.t !== t) {
        this._still = { audio, t, since: env.now() };
        return;
      }
      if (env.now() - still.since < STUCK_MS || !buffered_from(audio, t)) return;
      still.since = env.now();
      quietly(() => audio.pause());
      quietly(() => audio.play());
    }

    _announce() {
      this._earlyEnded = true;
      this._emit('ended');
    }

    _drop_old() {
      const old = this._old;
      if (this._oldTimer != null) env.clear_timeout(this._oldTimer);
      this._oldTimer = null;
      if (old) {
        quietly(() => old.audio.pause());
        old.gain.gain.cancelScheduledValues(0);
        old.gain.gain.value = 1;
        old.audio.removeAttribute('src');
        old.url = '';
        quietly(() => old.audio.load());
      }
      this._old = null;
      this._fading = false;
    }

    _cancel_gap() {
      if (this._gapT == null) return;
      env.clear_timeout(this._gapT);
      this._gapT = null;
      this._drop_old();
    }

    _finish_fade() {
      if (!this._fading) return;
      this._drop_old();
      const g = this._deck.gain.gain;
      g.cancelScheduledValues(0);
      g.value = 1;
    }

    // --- the player's media contract ---

    on(event, callback) {
      if (!this._listeners.has(event)) this._listeners.set(event, []);
      this._listeners.get(event).push(callback);
    }

    timeElapsed() {
      const deck = this._deck;
      return deck && deck.url ? deck.audio.currentTime || 0 : 0;
    }

    duration() {
      const deck = this._deck;
      return deck && deck.url ? deck_duration(deck) : 0;
    }

    async play() {
      if (this._ctx.state === 'suspended') quietly(() => this._ctx.resume());
      const deck = this._deck;
      if (this._status === 'STOPPED' && deck.audio.ended) quietly(() => { deck.audio.currentTime = 0; });
      const started = quietly(() => deck.audio.play());
      if (this._old && this._old.audio.paused) quietly(() => this._old.audio.play());
      this._status = 'PLAYING';
      this._emit('timeupdate');
      await started;
    }

    pause() {
      this._cancel_gap();
      this._finish_fade();
      quietly(() => this._deck.audio.pause());
      this._status = 'PAUSED';
      this._emit('timeupdate');
    }

    stop() {
      this._cancel_gap();
      this._finish_fade();
      const deck = this._deck;
      quietly(() => deck.audio.pause());
      quietly(() => { deck.audio.currentTime = 0; });
      this._status = 'STOPPED';
      this._earlyEnded = false;
      this._emit('timeupdate');
    }

    // The player seeks only through this call, so it must re-arm the early
    // end exactly as seekToTime does.
    seekToPercentComplete(percent) {
      this.seekToTime(this.duration() * (percent / 100));
    }

    seekToTime(time) {
      const deck = this._deck;
      const d = deck_duration(deck);
      const t = Math.min(Math.max(0, time), d);
      quietly(() => { deck.audio.currentTime = t; });
      if (d - t > settings.seconds) this._earlyEnded = false;
      this._emit('timeupdate');
    }

    async loadFromUrl(url, autoPlay) {
      this._emit('waiting');
      const n = settings.seconds;
      const t0 = this._ctx.currentTime;
      const cur = this._deck;
      const handing_over = this._earlyEnded && !cur.audio.paused && this._status === 'PLAYING';
      const mode = !handing_over ? 'plain' : n > 0 ? 'crossfade' : 'gapless';
      this._cancel_gap();

      let gap_end = 0;
      if (mode === 'gapless') {
        this._drop_old();
        this._old = cur;
        gap_end = env.now() + remaining(cur) * 1000;
        this._cur = 1 - this._cur;
      } else if (mode === 'crossfade') {
        this._drop_old();
        this._old = cur;
        this._fading = true;
        const f = Math.max(MIN_FADE, Math.min(n, remaining(cur)));
        const g = cur.gain.gain;
        const from = g.value;
        g.cancelScheduledValues(0);
        g.setValueCurveAtTime(fade_out_curve(from), t0, f);
        this._oldTimer = env.set_timeout(() => this._drop_old(), (f + 0.25) * 1000);
        this._cur = 1 - this._cur;
      } else {
        this._drop_old();
        quietly(() => cur.audio.pause());
      }

      this._earlyEnded = false;
      const deck = this._deck;
      const fade = deck.gain.gain;
      fade.cancelScheduledValues(0);
      if (mode === 'crossfade') {
        // The curve itself starts at 0, at the same audio time as the fade-out.
        fade.setValueCurveAtTime(fade_in_curve(), t0, Math.max(MIN_FADE, n));
      } else {
        fade.value = 1;
      }

      deck.audio.src = url;
      deck.url = url;
      quietly(() => deck.audio.load());
      this._apply_level(deck, url);
      this._emit('stopWaiting');

      if (mode === 'gapless' && autoPlay) {
        // The old deck plays out its tail meanwhile; its own "ended" drops it.
        const wait = Math.max(0, gap_end - GAPLESS_LEAD_MS - env.now());
        this._gapT = env.set_timeout(() => {
          this._gapT = null;
          quietly(() => deck.audio.play());
        }, wait);
        return;
      }
      if (autoPlay) {
        await this.play();
      } else if (this._status === 'PLAYING') {
        this._status = 'STOPPED';
      }
    }

    setVolume(v) {
      this._volume.gain.value = v / 100;
    }

    setBalance(b) {
      this._balance.pan.value = b / 100;
    }

    setPreamp(v) {
      this._preamp.gain.value = Math.pow(10, slider_db(v) / 20);
    }

    setEqBand(band, v) {
      const f = this._bands[band];
      if (f) f.gain.value = slider_db(v);
    }

    disableEq() {
      this._eqOn = false;
      this._dry.disconnect();
      this._dry.connect(this._balance);
    }

    enableEq() {
      this._eqOn = true;
      this._dry.disconnect();
      this._dry.connect(this._preamp);
    }

    getAnalyser() {
      return this._analyser;
    }

    dispose() {
      env.clear_interval(this._tick);
      this._cancel_gap();
      this._drop_old();
      for (const deck of this._decks) {
        quietly(() => deck.audio.pause());
        deck.audio.removeAttribute('src');
        deck.url = '';
      }
      this._listeners.clear();
      env.page?.removeEventListener('pointerdown', this._wake, true);
      env.page?.removeEventListener('keydown', this._wake, true);
      quietly(() => this._ctx.close());
    }

    // --- automatic level ---

    _apply_level(deck, url) {
      const p = deck.level.gain;
      p.cancelScheduledValues(0);
      if (!levels.auto) {
        p.value = 1;
        return;
      }
      const cached = levels.cached(url);
      p.value = cached ?? 1;
      if (cached !== undefined) return;
      levels.analyse(url).then((gain) => {
        if (!levels.auto || deck.url !== url) return;
        const now = this._ctx.currentTime;
        p.cancelScheduledValues(0);
        p.setValueAtTime(p.value, now);
        p.linearRampToValueAtTime(gain, now + 1.5);
      }, ignore);
    }

    _reapply_levels() {
      for (const deck of this._decks) if (deck.url) this._apply_level(deck, deck.url);
    }

    // --- NO NO: the last second heard, played backwards over the muted song ---

    nonoOn() {
      return this._ctx.currentTime < this._nonoUntil;
    }

    nono(seconds = 1) {
      if (this._status !== 'PLAYING' || this.nonoOn()) return false;
      const ctx = this._ctx;
      const rate = ctx.sampleRate;
      const s = Math.min(this._ringFill, Math.floor(rate * seconds));
      if (s < rate * 0.2) return false;

      const len = this._ring[0].length;
      const clip = ctx.createBuffer(2, s, rate);
      for (let ch = 0; ch < 2; ch++) {
        const out = clip.getChannelData(ch);
        const ring = this._ring[ch];
        for (let h = 0; h < s; h++) out[h] = ring[(((this._ringPos - 1 - h) % len) + len) % len];
      }

      const t = ctx.currentTime + 0.01;
      const c = s / rate;
      const src = ctx.createBufferSource();
      src.buffer = clip;
      const g = ctx.createGain();
      src.connect(g);
      g.connect(this._eqOn ? this._preamp : this._balance);
      g.gain.setValueAtTime(0, t);
      g.gain.linearRampToValueAtTime(1, t + NONO_EDGE);
      g.gain.setValueAtTime(1, t + c - NONO_EDGE);
      g.gain.linearRampToValueAtTime(0, t + c);

      // The decks keep playing underneath, muted, so the song stays in time.
      const dry = this._dry.gain;
      dry.cancelScheduledValues(0);
      dry.setValueAtTime(1, t);
      dry.linearRampToValueAtTime(0, t + NONO_EDGE);
      dry.setValueAtTime(0, t + c - NONO_EDGE);
      dry.linearRampToValueAtTime(1, t + c);

      src.onended = () => g.disconnect();
      src.start(t);
      this._nonoUntil = t + c;
      return true;
    }
  };
}
