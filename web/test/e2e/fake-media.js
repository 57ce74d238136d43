// A stand-in for the audio engine with the same contract, for page tests
// that check the interface rather than the sound. Installed before the page's
// scripts run (window.__vel_test_media); it records every call in
// window.__fake_media.calls and plays by the test's clock: advance(seconds)
// moves the position, end() finishes the song as the engine would. Songs
// last 180 s unless window.__fake_media.durations names their address.

export const FAKE_MEDIA_SCRIPT = `(() => {
  const record = { calls: [], engine: null, settings: null, durations: {} };
  window.__fake_media = record;
  window.__vel_test_media = (settings) => {
    record.settings = settings;
    return class FakeMedia {
      constructor() {
        this.listeners = new Map();
        this.url = '';
        this.t = 0;
        this.d = 0;
        this.status = 'STOPPED';
        this.analyser = new AudioContext().createAnalyser();
        record.engine = this;
      }
      _note(name, ...args) { record.calls.push([name, ...args]); }
      _emit(event) { for (const cb of this.listeners.get(event) ?? []) cb(); }
      on(event, cb) {
        if (!this.listeners.has(event)) this.listeners.set(event, []);
        this.listeners.get(event).push(cb);
      }
      timeElapsed() { return this.t; }
      duration() { return this.d; }
      async play() { this._note('play'); this.status = 'PLAYING'; this._emit('playing'); this._emit('timeupdate'); }
      pause() { this._note('pause'); this.status = 'PAUSED'; this._emit('timeupdate'); }
      stop() { this._note('stop'); this.status = 'STOPPED'; this.t = 0; this._emit('timeupdate'); }
      seekToPercentComplete(p) { this.seekToTime(this.d * p / 100); }
      seekToTime(t) { this._note('seekToTime', t); this.t = Math.min(Math.max(0, t), this.d); this._emit('timeupdate'); }
      async loadFromUrl(url, auto_play) {
        this._note('loadFromUrl', url, auto_play);
        this._emit('waiting');
        this.url = url;
        this.t = 0;
        this.d = record.durations[url] ?? 180;
        this._emit('stopWaiting');
        this._emit('fileLoaded');
        if (auto_play) await this.play();
        else if (this.status === 'PLAYING') this.status = 'STOPPED';
      }
      setVolume(v) { this._note('setVolume', v); }
      setBalance(b) { this._note('setBalance', b); }
      setPreamp(v) { this._note('setPreamp', v); }
      setEqBand(band, v) { this._note('setEqBand', band, v); }
      disableEq() { this._note('disableEq'); }
      enableEq() { this._note('enableEq'); }
      getAnalyser() { return this.analyser; }
      dispose() {}
      nono() { return this.status === 'PLAYING'; }
      nono_on() { return false; }
      advance(seconds) { this.t = Math.min(this.d, this.t + seconds); this._emit('timeupdate'); }
      end() { this.status = 'STOPPED'; this.t = this.d; this._emit('ended'); }
    };
  };
})();`;
