// The "NO NO" effect: the last second heard is played again backwards, to
// mask a word, while the song runs on muted underneath so that it stays in
// time. Its source is a ring holding the last three seconds of the mix
// (before the dry gain and the equalizer), written block by block by a script
// processor whose own output stays silent.

const RING_SECONDS = 3;
const BLOCK = 2048;
const MIN_SECONDS = 0.2;
const START_AHEAD = 0.01;
const EDGE = 0.012;

export class NoNo {
  constructor(ctx, mix) {
    this._ctx = ctx;
    const len = Math.ceil(ctx.sampleRate * RING_SECONDS);
    this._ring = [new Float32Array(len), new Float32Array(len)];
    this._ring_pos = 0;
    this._ring_fill = 0;
    this._until = 0;
    const tap = ctx.createScriptProcessor(BLOCK, 2, 2);
    tap.onaudioprocess = (e) => {
      const input = e.inputBuffer;
      const left = input.getChannelData(0);
      const right = input.numberOfChannels > 1 ? input.getChannelData(1) : left;
      this._capture(left, right);
    };
    mix.connect(tap);
    tap.connect(ctx.destination);
  }

  _capture(left, right) {
    const len = this._ring[0].length;
    const n = Math.min(left.length, len);
    const first = Math.min(n, len - this._ring_pos);
    this._ring[0].set(left.subarray(0, first), this._ring_pos);
    this._ring[1].set(right.subarray(0, first), this._ring_pos);
    if (first < n) {
      this._ring[0].set(left.subarray(first, n), 0);
      this._ring[1].set(right.subarray(first, n), 0);
    }
    this._ring_pos = (this._ring_pos + n) % len;
    this._ring_fill = Math.min(len, this._ring_fill + left.length);
  }

  // The last `samples` written, newest first.
  _reversed_tail(samples) {
    const ctx = this._ctx;
    const len = this._ring[0].length;
    const clip = ctx.createBuffer(2, samples, ctx.sampleRate);
    for (let ch = 0; ch < 2; ch++) {
      const out = clip.getChannelData(ch);
      const ring = this._ring[ch];
      for (let h = 0; h < samples; h++) out[h] = ring[(((this._ring_pos - 1 - h) % len) + len) % len];
    }
    return clip;
  }

  playing() {
    return this._ctx.currentTime < this._until;
  }

  // Plays the last `seconds` heard backwards into `into` while `dry` (the
  // decks' path) is muted; answers whether it started. Refused while an
  // effect plays and with less than 0.2 s captured.
  start(seconds, dry, into) {
    if (this.playing()) return false;
    const ctx = this._ctx;
    const rate = ctx.sampleRate;
    const s = Math.min(this._ring_fill, Math.floor(rate * seconds));
    if (s < rate * MIN_SECONDS) return false;

    const clip = this._reversed_tail(s);
    const t = ctx.currentTime + START_AHEAD;
    const c = s / rate;
    const src = ctx.createBufferSource();
    src.buffer = clip;
    const g = ctx.createGain();
    src.connect(g);
    g.connect(into);
    g.gain.setValueAtTime(0, t);
    g.gain.linearRampToValueAtTime(1, t + EDGE);
    g.gain.setValueAtTime(1, t + c - EDGE);
    g.gain.linearRampToValueAtTime(0, t + c);

    const mute = dry.gain;
    mute.cancelScheduledValues(0);
    mute.setValueAtTime(1, t);
    mute.linearRampToValueAtTime(0, t + EDGE);
    mute.setValueAtTime(0, t + c - EDGE);
    mute.linearRampToValueAtTime(1, t + c);

    src.onended = () => g.disconnect();
    src.start(t);
    this._until = t + c;
    return true;
  }
}
