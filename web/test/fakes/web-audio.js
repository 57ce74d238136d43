// A small fake of the Web Audio API, media elements and the page's clocks,
// enough to run the audio engine under node: time only moves when the test
// advances the clock, and playing elements move with it.

export class FakeClock {
  constructor() {
    this.now = 0;
    this.timers = new Map();
    this.next_id = 1;
    this.elements = [];
  }

  set_timeout(f, ms) {
    const id = this.next_id++;
    this.timers.set(id, { at: this.now + Math.max(0, ms), f });
    return id;
  }

  set_interval(f, ms) {
    const id = this.next_id++;
    this.timers.set(id, { at: this.now + ms, f, every: ms });
    return id;
  }

  clear(id) {
    this.timers.delete(id);
  }

  // Moves time forward in 1 ms steps: elements play on, due timers fire.
  advance(ms) {
    const end = this.now + ms;
    while (this.now < end) {
      this.now += 1;
      for (const el of this.elements) el.tick(1);
      for (const [id, t] of [...this.timers].sort((a, b) => a[1].at - b[1].at)) {
        if (t.at > this.now || !this.timers.has(id)) continue;
        if (t.every) t.at += t.every;
        else this.timers.delete(id);
        t.f();
      }
    }
  }

  timers_env() {
    return {
      now: () => this.now,
      set_timeout: (f, ms) => this.set_timeout(f, ms),
      clear_timeout: (id) => this.clear(id),
      set_interval: (f, ms) => this.set_interval(f, ms),
      clear_interval: (id) => this.clear(id),
    };
  }
}

export class FakeParam {
  constructor(value) {
    this.value = value;
    this.events = [];
  }
  setValueAtTime(v, t) { this.events.push(['set', v, t]); }
  linearRampToValueAtTime(v, t) { this.events.push(['ramp', v, t]); }
  setValueCurveAtTime(curve, t, d) { this.events.push(['curve', Array.from(curve), t, d]); }
  cancelScheduledValues() { this.events = []; }
  curve() { return this.events.find((e) => e[0] === 'curve'); }
}

class FakeNode {
  constructor(kind) {
    this.kind = kind;
    this.outputs = new Set();
  }
  connect(n) { this.outputs.add(n); return n; }
  disconnect() { this.outputs.clear(); }
}

const aborted = () => new DOMException('The operation was aborted.', 'AbortError');

// A media element whose length comes from the test (`durations` by address).
// `stuck` makes it claim to play while its time stands still, until played
// again; `loaded` is how many seconds of the song it holds. `hold_plays`
// keeps each play's promise pending, the element claiming to play without
// moving, until the test settles it with start() or refuse(error); a pause or
// a load before that rejects it with an AbortError, as a browser does.
export class FakeAudio {
  constructor(clock, durations) {
    this.clock = clock;
    this.durations = durations;
    this.src = '';
    this.duration = NaN;
    this.paused = true;
    this.ended = false;
    this.t = 0;
    this.seeking = false;
    this.seeks = [];
    this.stuck = false;
    this.loaded = Infinity;
    this.hold_plays = false;
    this.pending_plays = [];
    this.plays = [];
    this.listeners = new Map();
    clock.elements.push(this);
  }
  get currentTime() { return this.t; }
  set currentTime(v) {
    this.seeks.push(v);
    this.t = v;
    this.ended = v >= this.duration;
  }
  get buffered() {
    const end = Math.min(this.loaded, this.duration);
    return Number.isFinite(this.duration) ? { length: 1, start: () => 0, end: () => end } : { length: 0 };
  }
  addEventListener(type, f) {
    if (!this.listeners.has(type)) this.listeners.set(type, []);
    this.listeners.get(type).push(f);
  }
  fire(type) {
    for (const f of this.listeners.get(type) ?? []) f();
  }
  removeAttribute(name) { if (name === 'src') this.src = ''; }
  _settle_plays(error) {
    const pending = this.pending_plays;
    this.pending_plays = [];
    for (const p of pending) {
      if (error) p.reject(error);
      else p.resolve();
    }
  }
  start() {
    this.stuck = false;
    this._settle_plays(null);
    this.fire('playing');
  }
  refuse(error) {
    this.paused = true;
    this._settle_plays(error);
  }
  load() {
    this._settle_plays(aborted());
    this.paused = true;
    this.t = 0;
    this.ended = false;
    this.duration = this.src ? this.durations[this.src] ?? NaN : NaN;
    if (this.src) this.fire('durationchange');
  }
  play() {
    if (!this.src) return Promise.reject(new Error('no source'));
    if (this.ended) this.t = 0;
    this.paused = false;
    this.ended = false;
    this.stuck = this.hold_plays;
    this.plays.push({ at: this.clock.now, src: this.src, from: this.t });
    if (this.hold_plays) return new Promise((resolve, reject) => this.pending_plays.push({ resolve, reject }));
    this.fire('playing');
    return Promise.resolve();
  }
  pause() {
    this._settle_plays(aborted());
    this.paused = true;
  }
  tick(ms) {
    if (this.paused || !this.src || this.stuck || this.seeking) return;
    this.t += ms / 1000;
    if (this.t >= this.duration) {
      this.t = this.duration;
      this.paused = true;
      this.ended = true;
      this.fire('ended');
    } else if (Math.round(this.t * 1000) % 250 === 0) {
      this.fire('timeupdate');
    }
  }
}

export function fake_audio_context_class(clock, sample_rate = 8000) {
  return class FakeAudioContext {
    constructor() {
      this.sampleRate = sample_rate;
      this.state = 'running';
      this.destination = new FakeNode('destination');
      this.sources = [];
      this.gains = [];
    }
    get currentTime() { return clock.now / 1000; }
    suspend() { this.state = 'suspended'; return Promise.resolve(); }
    resume() { this.state = 'running'; return Promise.resolve(); }
    createGain() {
      const n = new FakeNode('gain');
      n.gain = new FakeParam(1);
      this.gains.push(n);
      return n;
    }
    createStereoPanner() {
      const n = new FakeNode('panner');
      n.pan = new FakeParam(0);
      return n;
    }
    createAnalyser() { return new FakeNode('analyser'); }
    createBiquadFilter() {
      const n = new FakeNode('biquad');
      n.frequency = new FakeParam(350);
      n.gain = new FakeParam(0);
      return n;
    }
    createMediaElementSource(el) {
      const n = new FakeNode('element');
      n.element = el;
      return n;
    }
    createScriptProcessor() {
      this.tap = new FakeNode('script');
      return this.tap;
    }
    createBuffer(channels, length, rate) {
      const data = Array.from({ length: channels }, () => new Float32Array(length));
      return { length, sampleRate: rate, numberOfChannels: channels, getChannelData: (c) => data[c] };
    }
    createBufferSource() {
      const n = new FakeNode('buffer');
      n.start = (t) => { n.started = t; };
      this.sources.push(n);
      return n;
    }
    close() { this.state = 'closed'; return Promise.resolve(); }

    // Feeds one block of the mix to the ring buffer's processor.
    feed(left, right = left) {
      this.tap.onaudioprocess({
        inputBuffer: { numberOfChannels: 2, getChannelData: (c) => (c === 0 ? left : right) },
      });
    }
  };
}

export function memory_storage(initial = {}) {
  const map = new Map(Object.entries(initial));
  return {
    map,
    getItem: (k) => (map.has(k) ? map.get(k) : null),
    setItem: (k, v) => { map.set(k, String(v)); },
  };
}
