// The player library loads skins by itself (the one it starts with, each one
// chosen, a skin file dropped on the player) and keeps the skin it had when
// one fails. It reported a failure with a script dialog, which stops every
// script of the page until it is closed; it reports here instead, and the
// user gets a notice while the player goes on with its current skin.
import { diag_line } from '../back-end/bridge.js';
import { show_notice } from '../top-bar/messages.js';
import { SkinRefusal } from './skin-vetting.js';

// A load given up for another skin (the start-up's fallback): not a failure
// of the skin, and nothing to report.
export class SkinAbandoned extends Error {}

let failures = 0;
let last_reason = '';
let last_refused = false;
// The name of the skin a caller loads and reports itself, while it loads.
let loading_name = null;

// At start the player shows our base skin in place of the refused one; a
// skin chosen later leaves the one on show.
export function refusal_notice(name, reason, { at_start = false } = {}) {
  const after = at_start ? 'VELMO started with its own skin.' : 'The skin stays as it was.';
  return `Couldn't load ${name === null ? 'that skin' : `the skin ${name}`} - ${reason}. ${after}`;
}

// Called by the library, in place of its dialog, with what went wrong
// (`download` when the file could not be read at all). A skin loaded from
// the player's own menu or dropped on it is reported here.
export function skin_failed(error, download = false) {
  if (error instanceof SkinAbandoned) return;
  failures++;
  last_refused = !download;
  if (error instanceof SkinRefusal) last_reason = error.message;
  else last_reason = download ? 'the file could not be read' : 'it could not be read as a skin';
  diag_line(`skin refused: ${loading_name ?? 'a file given to the player'}: ${error?.message ?? error}`);
  if (loading_name === null) show_notice(refusal_notice(null, last_reason), 'warn');
}

// Has the library load a skin (`load()`) and waits until it is done
// (`loaded()`); true once it shows, false, with a notice naming it, when the
// library refused it and kept the skin it had (at start, `at_start`: the
// base skin takes its place).
export async function load_skin(name, load, loaded, { at_start = false } = {}) {
  const before = failures;
  loading_name = name;
  try {
    load();
    await loaded();
  } finally {
    loading_name = null;
  }
  if (failures === before) return true;
  show_notice(refusal_notice(name, last_reason, { at_start }), 'warn');
  return false;
}

// Whether the last failure was a skin refused or unreadable as a skin, not a
// file that could not be read.
export function last_skin_refused() {
  return last_refused;
}
