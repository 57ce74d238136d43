// The skin the player starts with. A stored skin other than the base skin
// that has not shown 20 s after the page started gives way to the base skin
// for this start, with a notice naming it; once it has failed to show at two
// starts in a row it is forgotten. Each start on it is counted before it
// loads and the count cleared once it shows, so a start that never got as
// far as the fallback (the page ended, the program was closed) counts too.
import { abandon_skin_loads } from './skin-cache.js';
import { load_skin } from './skin-failures.js';
import { set_setting } from '../settings/settings.js';
import { show_notice } from '../top-bar/messages.js';

export const START_LIMIT_MS = 20000;
const MISSES_KEY = 'vel.skinMisses';
const MISSES_TO_FORGET = 2;

function read_misses(storage, value) {
  try {
    const kept = JSON.parse(storage.getItem(MISSES_KEY) ?? 'null');
    return kept?.skin === value && Number.isInteger(kept.misses) ? kept.misses : 0;
  } catch {
    return 0;
  }
}

function write_misses(storage, value, misses) {
  try {
    if (misses) storage.setItem(MISSES_KEY, JSON.stringify({ skin: value, misses }));
    else storage.removeItem(MISSES_KEY);
  } catch {
    // Without storage every start waits for its skin's 20 s again.
  }
}

function forget(label) {
  set_setting('skin', '');
  show_notice(`The skin ${label} did not show at two starts in a row, so VELMO went back to its own skin.`, 'warn');
}

// Before the player is made: a stored skin that missed two starts in a row
// is forgotten, and the player starts on the base skin.
export function forget_missing_skin(value, label, { storage = globalThis.localStorage } = {}) {
  if (!value || read_misses(storage, value) < MISSES_TO_FORGET) return;
  write_misses(storage, value, 0);
  forget(label);
}

// Has the player made (`create()`, which starts loading the stored skin
// `value`, empty for the base skin) and waits until its skin is loaded
// (`loaded()`). Answers "shown", "refused" (the library refused it, with a
// notice) or "late" (not shown in time: the load is abandoned and the base
// skin loads in its place, through `load_base()`).
export async function load_start_skin(value, label, { create, loaded, load_base }, {
  storage = globalThis.localStorage, limit_ms = START_LIMIT_MS, since_start = () => performance.now(),
} = {}) {
  const loading = load_skin(label, create, loaded).then((shown) => (shown ? 'shown' : 'refused'));
  if (!value) return loading;
  const misses = read_misses(storage, value) + 1;
  write_misses(storage, value, misses);
  let timer;
  const late = new Promise((resolve) => {
    timer = setTimeout(() => resolve('late'), Math.max(0, limit_ms - since_start()));
  });
  const outcome = await Promise.race([loading, late]);
  clearTimeout(timer);
  if (outcome !== 'late') {
    write_misses(storage, value, 0);
    return outcome;
  }
  abandon_skin_loads();
  // The abandoned load reports its end to the library before the base
  // skin's load begins, so that the end is not taken for the base skin's.
  await new Promise((resolve) => setTimeout(resolve));
  if (misses >= MISSES_TO_FORGET) {
    write_misses(storage, value, 0);
    forget(label);
  } else {
    show_notice(`The skin ${label} did not show within ${limit_ms / 1000} s, so VELMO started with its own skin this time.`, 'warn');
  }
  await load_base();
  return outcome;
}
