// The analyser as its readers see it: the main window's bars and scope, the
// backdrop and Code Rain each ask for the sound's spectrum or wave in the
// same frame, and each reading makes the audio thread copy and transform its
// buffer again. Here the first reader of a frame reads it and the others get
// a copy of that reading. The analyser smooths nothing between readings
// (its smoothing is 0), so a shared reading is the one each would have made.

import { page_clock } from '../frames/page-frames.js';

// `analyser`: the audio engine's analyser (or its stand-in); `frame()`: the
// number of the frame being drawn, null between frames.
export function once_per_frame(analyser, frame = () => page_clock().frame) {
  const readings = new Map();
  const shared = (method, length) => (into) => {
    const n = length();
    let reading = readings.get(method);
    const now = frame();
    if (now == null || !reading || reading.frame !== now || reading.data.length !== n) {
      reading = { frame: now, data: reading?.data.length === n ? reading.data : new Uint8Array(n) };
      analyser[method](reading.data);
      readings.set(method, reading);
    }
    into.set(into.length < n ? reading.data.subarray(0, into.length) : reading.data);
    return into;
  };
  const own = {
    getByteFrequencyData: shared('getByteFrequencyData', () => analyser.frequencyBinCount),
    getByteTimeDomainData: shared('getByteTimeDomainData', () => analyser.fftSize),
  };
  return new Proxy(analyser, {
    get(target, key) {
      if (Object.hasOwn(own, key)) return own[key];
      const value = target[key];
      return typeof value === 'function' ? value.bind(target) : value;
    },
    set(target, key, value) {
      target[key] = value;
      return true;
    },
  });
}
