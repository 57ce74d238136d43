// The sleep timer: after a number of minutes, or at the end of the song that
// is playing, the music fades out and the player pauses. It lives in memory
// only; every start begins with it off.

const SLEEP_STEP_MS = 500;
const SONG_FADE_S = 8;
const TIMER_FADE_S = 30;
const TIMER_MARGIN_S = 0.6;
const NO_XFADE_MARGIN_S = 1.4;
const DEFAULT_VOLUME = 75;

function sleep_notice(minutes) {
  if (minutes === 0) return 'Sleep timer off';
  if (minutes === -1) return 'Sleep: the music stops softly at the end of this song';
  return `Sleep: the music fades out and stops in ${minutes} min`;
}

// `player()` answers null or { playing, duration, elapsed, volume, xfade,
// set_volume(v), pause() }; `now()` is the wall clock in ms; `stopped()` runs
// when the timer paused the music. It ticks only while it is set.
export function make_sleep_timer({ player, now = () => Date.now(), notice, stopped = () => {}, timers = globalThis }) {
  let deadline = 0;
  let end_of_song = false;
  let saved_volume = -1;
  let ticking = null;

  function follow() {
    const armed = deadline > 0 || end_of_song;
    if (armed) {
      ticking ??= timers.setInterval(tick, SLEEP_STEP_MS);
    } else if (ticking !== null) {
      timers.clearInterval(ticking);
      ticking = null;
    }
  }

  function restore(p) {
    if (saved_volume >= 0) p?.set_volume(saved_volume);
    saved_volume = -1;
  }

  function set(minutes) {
    restore(player());
    end_of_song = minutes === -1;
    deadline = minutes > 0 ? now() + minutes * 60000 : 0;
    follow();
    notice(sleep_notice(minutes));
  }

  // The time left and the fade's length and stop margin, or null to wait.
  function remaining(p) {
    if (end_of_song) {
      if (!(p.duration > 0) || !p.playing) return null;
      const margin = p.xfade > 0 ? p.xfade + TIMER_MARGIN_S : NO_XFADE_MARGIN_S;
      return { left: p.duration - p.elapsed, fade: SONG_FADE_S, margin };
    }
    return { left: (deadline - now()) / 1000, fade: TIMER_FADE_S, margin: TIMER_MARGIN_S };
  }

  function tick() {
    const p = player();
    if (!p || (!deadline && !end_of_song)) return;
    const r = remaining(p);
    if (!r || r.left > r.margin + r.fade) return;
    if (saved_volume < 0) saved_volume = Number.isFinite(p.volume) ? p.volume : DEFAULT_VOLUME;
    if (r.left > r.margin) {
      p.set_volume(Math.round((saved_volume * (r.left - r.margin)) / r.fade));
      return;
    }
    p.pause();
    restore(p);
    deadline = 0;
    end_of_song = false;
    follow();
    stopped();
    notice('Sleep timer: the music stopped');
  }

  return { set, tick };
}
