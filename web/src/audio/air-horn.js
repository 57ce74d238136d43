// The eject menu's air horn: three blasts of detuned sawtooth chords through
// a band-pass filter, on an audio context of its own kept after first use.

const BLASTS = [[0, 0.22], [0.3, 0.22], [0.6, 0.9]];
const VOICES = [[415, -8, 0.6], [415, 9, 0.6], [622, -5, 0.6], [622, 6, 0.6], [830, 0, 0.35]];

let context = null;

function blast(ctx, master, start, length) {
  const end = start + length;
  const envelope = ctx.createGain();
  envelope.gain.setValueAtTime(0, start);
  envelope.gain.linearRampToValueAtTime(1, start + 0.02);
  envelope.gain.setValueAtTime(1, end - 0.05);
  envelope.gain.linearRampToValueAtTime(0, end);
  const band = ctx.createBiquadFilter();
  band.type = 'bandpass';
  band.frequency.value = 1400;
  band.Q.value = 0.7;
  envelope.connect(band).connect(master);
  for (const [hz, cents, level] of VOICES) {
    const osc = ctx.createOscillator();
    osc.type = 'sawtooth';
    osc.detune.value = cents;
    osc.frequency.setValueAtTime(hz * 0.94, start);
    osc.frequency.exponentialRampToValueAtTime(hz, start + 0.06);
    const gain = ctx.createGain();
    gain.gain.value = level;
    osc.connect(gain).connect(envelope);
    osc.start(start);
    osc.stop(end + 0.02);
  }
}

export function air_horn(make_context = () => new AudioContext()) {
  context ??= make_context();
  // A context the page may not start yet refuses; the horn sounds once it may.
  if (context.state === 'suspended') context.resume().catch(() => {});
  const master = context.createGain();
  master.gain.value = 0.22;
  master.connect(context.createDynamicsCompressor()).connect(context.destination);
  const t0 = context.currentTime + 0.02;
  for (const [offset, length] of BLASTS) blast(context, master, t0 + offset, length);
}
