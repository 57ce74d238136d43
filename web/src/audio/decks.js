// The engine's two decks: each a media element routed through its level gain
// and its fade gain into the mix. One deck is current (the player's position,
// duration and events refer to it); while a song hands over to the next, the
// other one is the old deck, playing out its tail (gapless) or fading out
// (crossfade) until it is dropped.

import { quietly } from './quietly.js';

const CURVE_POINTS = 64;
const MIN_FADE = 0.3;
const GAPLESS_LEAD_MS = 15;
// The old song's time can run ahead of its sound on a starved machine, and
// read well short of its end once the next song is due: the start then waits
// for the time it reads, at most this many times more.
const GAPLESS_RECHECKS = 3;
const GAPLESS_RECHECK_S = 0.1;
const DROP_AFTER_FADE = 0.25;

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

function deck_duration(deck) {
  const d = deck.audio.duration;
  return Number.isFinite(d) ? d : 0;
}

function remaining(deck) {
  return Math.max(0, deck_duration(deck) - (deck.audio.currentTime || 0));
}

// Whether a playing deck has reached the point where the next song should be
// handed over: within the last 1.2 s for a gapless hand-over (songs under 4 s
// end normally), or the last `seconds` for a crossfade (songs of at most twice
// the fade plus one second end normally). Songs without a duration end normally.
export function hand_over_due(deck, seconds) {
  const d = deck_duration(deck);
  const left = d - deck.audio.currentTime;
  const due = seconds <= 0 ? d >= 4 && left > 0.08 && left <= 1.2 : d > 2 * seconds + 1 && left <= seconds;
  return due && !deck.audio.paused;
}

// `env` offers create_audio, now, set_timeout and clear_timeout. `handlers`
// hears the current deck only: pass_on(event) for the player's "timeupdate",
// "fileLoaded" and "playing", ended() when its song ends, failed() when the
// song it holds cannot be played.
export class Decks {
  constructor(ctx, mix, env, handlers) {
    this._env = env;
    this._ctx = ctx;
    this._handlers = handlers;
    this._cur = 0;
    this._old = null;
    this._old_timer = null;
    this._gap_timer = null;
    this._gap_start = null;
    this._fading = false;
    this.all = [this._make_deck(mix), this._make_deck(mix)];
  }

  _make_deck(mix) {
    const deck = { audio: null, source: null, fresh: false, url: '', level: this._ctx.createGain(), gain: this._ctx.createGain() };
    deck.level.connect(deck.gain);
    deck.gain.connect(mix);
    this._new_element(deck);
    return deck;
  }

  // Gives the deck a media element of its own that has never held a song.
  // The web view's audio source fails when a song has more channels than the
  // one its element held before (mono, then stereo): its rendering thread
  // reads the new channels before the page's thread has widened the source,
  // and the page's process dies; it happens often while the page is busy
  // drawing. A fresh element's source starts wide enough for any song.
  _new_element(deck) {
    const { _ctx: ctx, _handlers: handlers } = this;
    const old = deck.audio;
    if (old) {
      deck.source.disconnect();
      quietly(() => old.pause());
      old.removeAttribute('src');
      quietly(() => old.load());
    }
    const audio = this._env.create_audio();
    audio.crossOrigin = 'anonymous';
    audio.preload = 'auto';
    deck.audio = audio;
    deck.fresh = true;
    deck.source = ctx.createMediaElementSource(audio);
    deck.source.connect(deck.level);
    // Only the deck's own element speaks for it: one set aside may still
    // deliver an event.
    const heard = () => deck.audio === audio;
    const is_current = () => heard() && this.current === deck;
    audio.addEventListener('timeupdate', () => is_current() && handlers.pass_on('timeupdate'));
    audio.addEventListener('durationchange', () => is_current() && handlers.pass_on('fileLoaded'));
    audio.addEventListener('playing', () => is_current() && handlers.pass_on('playing'));
    audio.addEventListener('ended', () => {
      if (!heard()) return;
      if (this._old === deck) {
        this._drop_old();
        this._gap_start?.();
      } else if (is_current()) {
        handlers.ended();
      }
    });
    audio.addEventListener('error', () => {
      if (is_current() && deck.url) handlers.failed();
    });
  }

  get current() {
    return this.all[this._cur];
  }

  // The current deck's position and duration in seconds; 0 without a song.
  position() {
    const deck = this.current;
    return deck.url ? deck.audio.currentTime || 0 : 0;
  }

  duration() {
    const deck = this.current;
    return deck.url ? deck_duration(deck) : 0;
  }

  _drop_old() {
    const old = this._old;
    if (this._old_timer != null) this._env.clear_timeout(this._old_timer);
    this._old_timer = null;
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

  // Ends a hand-over at once: a gapless start still waiting is cancelled
  // (with the old tail), a running crossfade jumps to its end.
  settle() {
    this._cancel_gap();
    if (!this._fading) return;
    this._drop_old();
    const g = this.current.gain.gain;
    g.cancelScheduledValues(0);
    g.value = 1;
  }

  // Readies the deck for the next song. "plain" stops the current deck and
  // reuses it; "gapless" and "crossfade" move to the other deck and keep the
  // current one as the old deck, which plays out its tail or fades out from
  // `t0` (audio clock) while the new deck fades in over `seconds`. Answers,
  // for gapless, when the old deck's song ends (env clock, ms).
  hand_over(mode, seconds, t0) {
    this._cancel_gap();
    this._drop_old();
    const cur = this.current;
    let gap_end = 0;
    if (mode === 'plain') {
      quietly(() => cur.audio.pause());
    } else {
      this._old = cur;
      if (mode === 'gapless') gap_end = this._env.now() + remaining(cur) * 1000;
      else this._fade_out(cur, seconds, t0);
      this._cur = 1 - this._cur;
    }
    const fade = this.current.gain.gain;
    fade.cancelScheduledValues(0);
    if (mode === 'crossfade') {
      // The curve itself starts at 0, at the same audio time as the fade-out.
      fade.setValueCurveAtTime(fade_in_curve(), t0, Math.max(MIN_FADE, seconds));
    } else {
      fade.value = 1;
    }
    return gap_end;
  }

  _cancel_gap() {
    if (this._gap_timer == null) return;
    this._env.clear_timeout(this._gap_timer);
    this._gap_timer = null;
    this._gap_start = null;
    this._drop_old();
  }

  _fade_out(deck, seconds, t0) {
    this._fading = true;
    const f = Math.max(MIN_FADE, Math.min(seconds, remaining(deck)));
    const g = deck.gain.gain;
    const from = g.value;
    g.cancelScheduledValues(0);
    g.setValueCurveAtTime(fade_out_curve(from), t0, f);
    this._old_timer = this._env.set_timeout(() => this._drop_old(), (f + DROP_AFTER_FADE) * 1000);
  }

  load(deck, url) {
    if (!deck.fresh) this._new_element(deck);
    deck.fresh = false;
    deck.audio.src = url;
    deck.url = url;
    quietly(() => deck.audio.load());
  }

  // Starts the deck just before the old deck's song ends at `gap_end`, or as
  // it ends if that comes first; the old deck plays out its tail meanwhile and
  // its own "ended" drops it.
  play_after_gap(deck, gap_end) {
    let checks = GAPLESS_RECHECKS;
    this._gap_start = () => {
      this._env.clear_timeout(this._gap_timer);
      this._gap_timer = null;
      this._gap_start = null;
      quietly(() => deck.audio.play());
    };
    const start_before_end = (ms) => {
      this._gap_timer = this._env.set_timeout(() => {
        const left = this._old ? remaining(this._old) : 0;
        if (left > GAPLESS_RECHECK_S && checks-- > 0) start_before_end(left * 1000 - GAPLESS_LEAD_MS);
        else this._gap_start();
      }, Math.max(0, ms));
    };
    start_before_end(gap_end - GAPLESS_LEAD_MS - this._env.now());
  }

  // Plays the current deck, from the start when `rewind_ended` is set and its
  // song has ended, and resumes an old deck that a pause stopped mid-tail.
  play(rewind_ended) {
    const deck = this.current;
    if (rewind_ended && deck.audio.ended) quietly(() => { deck.audio.currentTime = 0; });
    const started = quietly(() => deck.audio.play());
    const old = this._old;
    if (old && old.audio.paused) quietly(() => old.audio.play());
    return started;
  }

  pause() {
    quietly(() => this.current.audio.pause());
  }

  // No deck plays and none is about to.
  get silent() {
    return this._gap_timer == null && this.all.every((deck) => deck.audio.paused);
  }

  stop() {
    const deck = this.current;
    quietly(() => deck.audio.pause());
    quietly(() => { deck.audio.currentTime = 0; });
  }

  // Seeks the current deck within its song; answers the seconds left after it.
  seek(time) {
    const deck = this.current;
    const d = deck_duration(deck);
    const t = Math.min(Math.max(0, time), d);
    quietly(() => { deck.audio.currentTime = t; });
    return d - t;
  }

  release() {
    this._cancel_gap();
    this._drop_old();
    for (const deck of this.all) {
      quietly(() => deck.audio.pause());
      deck.audio.removeAttribute('src');
      deck.url = '';
    }
  }
}
