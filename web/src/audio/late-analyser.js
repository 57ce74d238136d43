// An analyser handed out before the audio graph exists. Until `attach`, it
// reads silence and keeps the FFT size it is given; from then on every
// property and method is the real analyser's, so whoever kept the stand-in
// (to draw from it, or to connect it) works with the real one.
export function late_analyser() {
  let real = null;
  const early = {
    fftSize: 2048,
    smoothingTimeConstant: 0,
    minDecibels: -100,
    maxDecibels: -30,
    get frequencyBinCount() {
      return this.fftSize / 2;
    },
    getByteTimeDomainData: (a) => a.fill(128),
    getByteFrequencyData: (a) => a.fill(0),
    getFloatTimeDomainData: (a) => a.fill(0),
    getFloatFrequencyData: (a) => a.fill(-Infinity),
    attach(analyser) {
      real = analyser;
      real.fftSize = early.fftSize;
    },
  };
  return new Proxy(early, {
    get(target, key) {
      if (key === 'attach' || !real) return Reflect.get(target, key);
      const value = real[key];
      return typeof value === 'function' ? value.bind(real) : value;
    },
    set(target, key, value) {
      if (real) real[key] = value;
      else target[key] = value;
      return true;
    },
  });
}
