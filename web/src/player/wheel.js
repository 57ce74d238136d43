// The mouse wheel over the main window and the equalizer's bands: distance
// is gathered per target until it makes whole steps, so a precision touchpad
// sending small distances moves nothing until a notch's worth has come in.

const UNITS_PER_STEP = 50;
const UNITS_PER_LINE = 33;
const LINE_MODE = 1;
const PAGE_MODE = 2;

// Answers `add(target, delta_y, delta_mode)`: the whole steps gathered for
// that target (wheel up positive); a new target starts from 0.
export function make_wheel() {
  let target = null;
  let units = 0;
  return function add(on, delta_y, delta_mode = 0) {
    if (on !== target) {
      target = on;
      units = 0;
    }
    const per = delta_mode === LINE_MODE || delta_mode === PAGE_MODE ? UNITS_PER_LINE : 1;
    units -= delta_y * per;
    const steps = Math.trunc(units / UNITS_PER_STEP);
    units -= steps * UNITS_PER_STEP;
    return steps;
  };
}

const limit = (v, lo, hi) => Math.min(Math.max(v, lo), hi);

// What `steps` do to a target's value: a band moves 2 a step (from 50 when
// unset), the balance 4, the position bar seeks 5 s (within the song), and
// anywhere else the volume moves 2. Null when nothing changes.
export function wheel_value(kind, steps, { value, duration } = {}) {
  switch (kind) {
    case 'band':
      return limit((value ?? 50) + 2 * steps, 0, 100);
    case 'balance':
      return limit((value ?? 0) + 4 * steps, -100, 100);
    case 'position':
      return duration > 0 ? limit((value ?? 0) + 5 * steps, 0, Math.max(0, duration - 1)) : null;
    default:
      return limit((value ?? 75) + 2 * steps, 0, 100);
  }
}
