// The skin the player starts with. A stored skin from outside whose own
// load has not ended 20 s after it began gives way to the base skin for this
// start, with a notice naming it; once it has failed at two starts in a row
// it is forgotten. Our own skins ship with the program and are never judged
// (the caller passes an empty value for them). Each start on a skin from
// outside is counted before it loads, and the count is cleared only once the
// page has answered normally for a few seconds after the skin showed and the
// HD engine first read it: a start that never got that far (the page held by
// the skin, for a while or for good, the program ended) counts too.
import { abandon_skin_loads } from './skin-cache.js';
import { load_skin } from './skin-failures.js';
import { set_setting } from '../settings/settings.js';
import { show_notice } from '../top-bar/messages.js';

export const START_LIMIT_MS = 20000;
// The page answers normally when its timer never comes more than a second
// late; this long in a row after the skin showed, the start went well.
const ANSWERING_MS = 1000;
const SETTLED_MS = 3000;
// A page held this long by the skin's start makes it a failed start, even
// once the page answers again.
const HELD_MS = 10000;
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

// The watch over the start of the stored skin that showed, until it settles.
let shown_start = null;

// Watches the page's timer from the moment the stored skin showed: a turn
// more than HELD_MS late (the page held, by the skin's pictures, texts or
// style) makes this a failed start, and its count stays. Once `ready()` is
// called and the page has since answered normally for SETTLED_MS, the count
// is cleared. `ready()` answers "settled" or "held".
function watch_start(storage, value, { tick_ms, now, settled_ms, held_ms }) {
  let last = now();
  let answering_since = last;
  let is_ready = false;
  let settle;
  let outcome = null;
  const end = (result) => {
    clearInterval(ticking);
    outcome = result;
    if (result === 'settled') write_misses(storage, value, 0);
    settle?.(result);
  };
  const ticking = setInterval(() => {
    if (outcome) return;
    const at = now();
    const late = at - last;
    last = at;
    if (late > held_ms) return end('held');
    if (late > ANSWERING_MS) answering_since = at;
    if (is_ready && at - answering_since >= settled_ms) end('settled');
  }, tick_ms);
  return {
    ready() {
      if (outcome) return Promise.resolve(outcome);
      is_ready = true;
      answering_since = Math.max(answering_since, now());
      return new Promise((resolve) => { settle = resolve; });
    },
  };
}

// Called once the start-up has put the shown skin to every use (the HD
// engine reads it). Answers "settled", "held", or null when no stored skin
// showed at this start.
export function settle_start_skin() {
  const start = shown_start;
  shown_start = null;
  return start ? start.ready() : Promise.resolve(null);
}

// Has the player made (`create()`, which starts loading the stored skin
// `value`, empty for one of ours) and waits until its skin is loaded
// (`loaded()`). Answers "shown", "refused" (the library refused it, with a
// notice) or "late" (not shown in time: the load is abandoned and the base
// skin loads in its place, through `load_base()`). The time is counted from
// the end of `create()`, when the skin's load has begun: what came before
// (the saved playlist's restore, the settings) and the songs the player is
// handed as it is made are not the skin's.
export async function load_start_skin(value, label, { create, loaded, load_base }, {
  storage = globalThis.localStorage, limit_ms = START_LIMIT_MS,
  watch = { tick_ms: 200, now: () => performance.now(), settled_ms: SETTLED_MS, held_ms: HELD_MS },
} = {}) {
  const loading = load_skin(label, create, loaded, { at_start: true }).then((shown) => (shown ? 'shown' : 'refused'));
  if (!value) return loading;
  const misses = read_misses(storage, value) + 1;
  write_misses(storage, value, misses);
  let timer;
  const late = new Promise((resolve) => {
    timer = setTimeout(() => resolve('late'), limit_ms);
  });
  const outcome = await Promise.race([loading, late]);
  clearTimeout(timer);
  if (outcome === 'shown') {
    shown_start = watch_start(storage, value, watch);
    return outcome;
  }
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
