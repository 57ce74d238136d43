// The player's media object: two decks feeding one Web Audio graph, so that
// the next song can start while the last one finishes (gapless or with an
// equal-power crossfade), followed by equalizer, balance and volume. The
// decks, the levelling of songs to a common loudness and the "NO NO" effect
// live in modules of their own; this one builds the graph and answers the
// player.
//
// Everything outside the page (audio context, media elements, clocks, timers,
// storage, fetch) comes in through `env`, so the logic runs under node with
// fakes.

import { apply_level, levels_of_page, reapply_levels } from './deck-level.js';
import { Decks, hand_over_due } from './decks.js';
import { once_per_frame } from './frame-analysis.js';
import { late_analyser } from './late-analyser.js';
import { make_stall_watch } from './media-stall.js';
import { NoNo } from './nono.js';
import { quietly } from './quietly.js';

export { fade_in_curve, fade_out_curve } from './decks.js';
export { prepare_level, set_auto_level } from './deck-level.js';

export const BANDS = [60, 170, 310, 600, 1000, 3000, 6000, 12000, 14000, 16000];
const TICK_MS = 100;
// A running audio context computes its graph in real time even in silence,
// a steady cost while the player is stopped or paused; once it has been
// silent this long it rests until the next play. The wait lets a pause's
// fade finish and a quick resume find the context running.
const REST_AFTER_MS = 3000;

// Slider 0..100 to decibels -12..+12 (50 is flat).
function slider_db(v) {
  return (v / 100) * 24 - 12;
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

// The engine the player created, for the visuals and the NO NO button.
let published = { engine: null, analyser: null };

// The engine's own analyser, which the backdrop and Code Rain read.
export function current_analyser() {
  return published.analyser && published.engine?.visuals_analyser();
}

// Builds the audio graph of the engine the player created, when it has none
// yet: the page calls it once the player is on screen.
export function start_page_audio() {
  published.engine?.start_audio();
}

// Returns the media class the player constructs (without arguments).
// `settings.seconds` is the crossfade length (0 or less: gapless) and
// `settings.can_advance` whether the playlist has a song to go on to; both
// are read at every use.
export function make_audio_engine(settings, env = browser_env()) {
  const levels = env.levels ?? levels_of_page();

  return class AudioEngine {
    // The audio graph is not built here: the web view sets its sound output
    // up when the first node is made, which holds the page for a third of a
    // second (seconds on a first start). The graph is built by `start_audio`,
    // once the player is on screen, or by the first call that needs it; the
    // settings the player sends before then are kept and applied.
    constructor() {
      this._ctx = null;
      this._listeners = new Map();
      this._status = 'STOPPED';
      this._tick = null;
      this._early_ended = false;
      this._eq_on = true;
      this._restart_if_stalled = make_stall_watch(env.now);
      this._early = { volume: null, balance: null, preamp: null, bands: new Map(), load: null };
      // Read once per frame for all who draw from it. The player's windows
      // get a node of their own: the main window sets its node's size to
      // suit its bars, and the visuals read theirs at the engine's size.
      this._analyser_view = once_per_frame(late_analyser());
      this._window_analyser_view = once_per_frame(late_analyser());
      published = { engine: this, analyser: null };
    }

    start_audio() {
      if (this._ctx) return;
      const ctx = new env.AudioContext();
      this._ctx = ctx;
      this._mix = ctx.createGain();
      this._dry = ctx.createGain();
      this._preamp = ctx.createGain();
      this._balance = ctx.createStereoPanner();
      this._analyser = ctx.createAnalyser();
      this._analyser.fftSize = 2048;
      this._analyser.smoothingTimeConstant = 0;
      this._window_analyser = ctx.createAnalyser();
      this._window_analyser.smoothingTimeConstant = 0;
      this._volume = ctx.createGain();
      this._mix.connect(this._dry);
      this._eq_through = null;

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
      this._route_eq();
      // The analyser sees the signal after equalizer and balance but before
      // the volume, so the visuals do not depend on the volume.
      this._balance.connect(this._volume);
      this._volume.connect(ctx.destination);
      this._balance.connect(this._analyser);
      this._balance.connect(this._window_analyser);

      this._nono = new NoNo(ctx, this._mix);

      published = { engine: this, analyser: this._analyser };
      this._analyser_view.attach(this._analyser);
      this._window_analyser_view.attach(this._window_analyser);
      levels.set_reapply(() => reapply_levels(this._decks.all, levels, ctx));

      this._decks = new Decks(ctx, this._mix, env, {
        // Under load the web view can hand out a "playing" queued before a
        // pause after it: passed on, the player would show a paused song as
        // playing, and a second press would be needed to pause it.
        pass_on: (event) => {
          if (event === 'playing' && this._status !== 'PLAYING') return;
          this._emit(event);
        },
        ended: () => {
          this._set_status('STOPPED');
          if (!this._early_ended) this._emit('ended');
          this._early_ended = false;
          this._rest_when_silent();
        },
        // The playlist then goes on to the next song.
        failed: () => {
          this._set_status('STOPPED');
          this._emit('ended');
          this._rest_when_silent();
        },
      });

      // The web view starts the context suspended until the user acts.
      this._rest_timer = null;
      this._wake = () => {
        if (!this._decks.silent) this._wake_audio();
      };
      env.page?.addEventListener('pointerdown', this._wake, true);
      env.page?.addEventListener('keydown', this._wake, true);

      this._apply_early();
      this._rest_when_silent();
    }

    // The tick only serves a playing song, so a paused or stopped player
    // does not wake the page at all.
    _set_status(status) {
      this._status = status;
      if (status === 'PLAYING') {
        this._tick ??= env.set_interval(() => this._on_tick(), TICK_MS);
      } else if (this._tick !== null) {
        env.clear_interval(this._tick);
        this._tick = null;
      }
    }

    _wake_audio() {
      env.clear_timeout(this._rest_timer);
      this._rest_timer = null;
      if (this._ctx.state === 'suspended') quietly(() => this._ctx.resume());
    }

    _rest_when_silent() {
      env.clear_timeout(this._rest_timer);
      this._rest_timer = env.set_timeout(() => {
        this._rest_timer = null;
        if (this._status !== 'PLAYING' && this._decks.silent && this._ctx.state === 'running') {
          quietly(() => this._ctx.suspend());
        }
      }, REST_AFTER_MS);
    }

    _apply_early() {
      const { volume, balance, preamp, bands, load } = this._early;
      if (volume !== null) this.setVolume(volume);
      if (balance !== null) this.setBalance(balance);
      if (preamp !== null) this.setPreamp(preamp);
      for (const [band, v] of bands) this.setEqBand(band, v);
      if (!this._eq_on) this.disableEq();
      if (load !== null) this.loadFromUrl(load, false);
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
      this._restart_if_stalled(this._decks.current, this._status === 'PLAYING');
      if (this._status !== 'PLAYING' || this._early_ended) return;
      if (hand_over_due(this._decks.current, settings.seconds) && settings.can_advance) {
        this._early_ended = true;
        this._emit('ended');
      }
    }

    // How the next load goes on from the current song: only a song whose end
    // was announced, while it plays, hands over; otherwise it is replaced.
    _load_mode(seconds) {
      const handing_over = this._early_ended && !this._decks.current.audio.paused && this._status === 'PLAYING';
      if (!handing_over) return 'plain';
      return seconds > 0 ? 'crossfade' : 'gapless';
    }

    // --- the player's media contract ---

    on(event, callback) {
      if (!this._listeners.has(event)) this._listeners.set(event, []);
      this._listeners.get(event).push(callback);
    }

    timeElapsed() {
      return this._ctx ? this._decks.position() : 0;
    }

    duration() {
      return this._ctx ? this._decks.duration() : 0;
    }

    // A play that a pause, the next song or the stuck-player restart cuts
    // short before it starts is rejected with an AbortError: the player meant
    // that, so only other refusals reach the caller.
    async play() {
      this.start_audio();
      this._wake_audio();
      const started = this._decks.play(this._status === 'STOPPED');
      this._set_status('PLAYING');
      this._emit('timeupdate');
      try {
        await started;
      } catch (e) {
        if (e?.name !== 'AbortError') throw e;
      }
    }

    pause() {
      if (!this._ctx) return;
      this._decks.settle();
      this._decks.pause();
      this._set_status('PAUSED');
      this._emit('timeupdate');
      this._rest_when_silent();
    }

    stop() {
      if (!this._ctx) return;
      this._decks.settle();
      this._decks.stop();
      this._set_status('STOPPED');
      this._early_ended = false;
      this._emit('timeupdate');
      this._rest_when_silent();
    }

    // The player seeks only through this call, so it must re-arm the early
    // end exactly as seekToTime does.
    seekToPercentComplete(percent) {
      this.seekToTime(this.duration() * (percent / 100));
    }

    seekToTime(time) {
      if (!this._ctx) return;
      if (this._decks.seek(time) > settings.seconds) this._early_ended = false;
      this._emit('timeupdate');
    }

    // A song selected without playing before the graph exists is loaded
    // when the graph is built.
    async loadFromUrl(url, auto_play) {
      if (!this._ctx && !auto_play) {
        this._early.load = url;
        return;
      }
      this._early.load = null;
      this.start_audio();
      this._emit('waiting');
      const seconds = settings.seconds;
      const mode = this._load_mode(seconds);
      const gap_end = this._decks.hand_over(mode, seconds, this._ctx.currentTime);
      this._early_ended = false;
      const deck = this._decks.current;
      this._decks.load(deck, url);
      apply_level(deck, url, levels, this._ctx);
      this._emit('stopWaiting');

      if (mode === 'gapless' && auto_play) {
        this._wake_audio();
        this._decks.play_after_gap(deck, gap_end);
        return;
      }
      if (auto_play) {
        await this.play();
      } else if (this._status === 'PLAYING') {
        this._set_status('STOPPED');
      }
    }

    setVolume(v) {
      if (!this._ctx) this._early.volume = v;
      else this._volume.gain.value = v / 100;
    }

    setBalance(b) {
      if (!this._ctx) this._early.balance = b;
      else this._balance.pan.value = b / 100;
    }

    setPreamp(v) {
      if (!this._ctx) {
        this._early.preamp = v;
        return;
      }
      this._preamp.gain.value = Math.pow(10, slider_db(v) / 20);
      this._route_eq();
    }

    setEqBand(band, v) {
      if (!this._ctx) {
        this._early.bands.set(band, v);
        return;
      }
      const f = this._bands[band];
      if (!f) return;
      f.gain.value = slider_db(v);
      this._route_eq();
    }

    disableEq() {
      this._eq_on = false;
      if (this._ctx) this._route_eq();
    }

    enableEq() {
      this._eq_on = true;
      if (this._ctx) this._route_eq();
    }

    // The equalizer's way in: its preamp, or past it when it is off or flat.
    // A flat equalizer changes nothing, so the sound then skips its eleven
    // nodes and the audio thread does not run them.
    _eq_in() {
      return this._eq_through ? this._preamp : this._balance;
    }

    _route_eq() {
      const flat = this._preamp.gain.value === 1 && Object.values(this._bands).every((f) => f.gain.value === 0);
      const through = this._eq_on && !flat;
      if (through === this._eq_through) return;
      this._eq_through = through;
      this._dry.disconnect();
      this._dry.connect(this._eq_in());
    }

    // The analyser of the player's windows. Before the graph exists, a
    // stand-in that reads silence and becomes the analyser once it is built
    // (the player keeps what it was handed first).
    getAnalyser() {
      return this._window_analyser_view;
    }

    visuals_analyser() {
      return this._analyser_view;
    }

    dispose() {
      this._listeners.clear();
      if (!this._ctx) return;
      this._set_status('STOPPED');
      this._decks.release();
      env.page?.removeEventListener('pointerdown', this._wake, true);
      env.page?.removeEventListener('keydown', this._wake, true);
      quietly(() => this._ctx.close());
    }

    // --- the page's NO NO button and key ---

    nono_on() {
      return this._ctx ? this._nono.playing() : false;
    }

    // The effect goes in where the decks' signal would: into the equalizer,
    // or past it when it is off or flat.
    nono(seconds = 1) {
      if (this._status !== 'PLAYING') return false;
      return this._nono.start(seconds, this._dry, this._eq_in());
    }
  };
}
