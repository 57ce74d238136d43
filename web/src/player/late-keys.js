// Keys that reach the page late. While the page is busy the web view queues
// keys and mouse presses apart, so a press made after some typing (into
// another field, on Save, outside the dialog) may act before the keys typed
// ahead of it. Every event carries the time it was made: a key made before a
// press that has already acted belongs to the element that had the focus
// when that press came in. Such a key is typed into that field when it is
// still on the page, and is otherwise dropped, so a key typed into a field
// never lands in another one and never acts as a player key.

import { element_of, is_text_target } from '../playlist/playlist-focus.js';

const KEPT_PRESSES = 64;

// The presses seen, in the order they acted, each with the element that had
// the focus as it came in.
export function make_press_log() {
  const presses = [];
  return {
    pressed(at, focused) {
      presses.push({ at, focused });
      if (presses.length > KEPT_PRESSES) presses.shift();
    },
    // The element that had the focus when a key made at time `at` was typed:
    // the focus as the first later press came in; undefined when no press
    // made after the key has acted yet (the key is not late).
    owner_at(at) {
      return presses.find((p) => p.at > at)?.focused;
    },
  };
}

// What a late key does: 'pass' (it is handled as usual), 'type' (it is
// typed into `owner`) or 'drop'.
export function late_key_fate(owner, active, { is_field, on_page }) {
  if (owner === undefined || owner === active) return 'pass';
  if (is_field(owner)) return on_page(owner) ? 'type' : 'drop';
  return is_field(active) ? 'drop' : 'pass';
}

// Types key event `e` into text field `field` at its own caret, as the
// field would have: characters and the two delete keys; other keys are
// dropped.
export function type_late_key(field, e) {
  if (typeof field.setRangeText !== 'function') return;
  const plain = !e.ctrlKey && !e.metaKey && !e.altKey;
  const start = field.selectionStart ?? field.value.length;
  const end = field.selectionEnd ?? start;
  let input = null;
  if (plain && e.key.length === 1) {
    field.setRangeText(e.key, start, end, 'end');
    input = { inputType: 'insertText', data: e.key };
  } else if (plain && (e.key === 'Backspace' || e.key === 'Delete')) {
    const back = e.key === 'Backspace';
    if (start === end && (back ? start === 0 : end >= field.value.length)) return;
    const from = start !== end ? start : back ? start - 1 : start;
    const to = start !== end ? end : back ? start : end + 1;
    field.setRangeText('', from, to, 'end');
    input = { inputType: back ? 'deleteContentBackward' : 'deleteContentForward', data: null };
  }
  if (input) field.dispatchEvent(new InputEvent('input', { bubbles: true, ...input }));
}

const is_field = (el) => is_text_target(el) && typeof el.setRangeText === 'function';

// Installs the watch on window `win`: it must be the page's first key
// listener, so a late key is settled before any other listener sees it.
export function install_late_keys(win = window) {
  const log = make_press_log();
  win.addEventListener('mousedown', (e) => log.pressed(e.timeStamp, win.document.activeElement), true);
  win.addEventListener('keydown', (e) => {
    if (e.isComposing) return;
    const owner = log.owner_at(e.timeStamp);
    const fate = late_key_fate(owner, win.document.activeElement, {
      is_field: (el) => is_field(element_of(el)),
      on_page: (el) => el.isConnected,
    });
    if (fate === 'pass') return;
    e.preventDefault();
    e.stopImmediatePropagation();
    if (fate === 'type') type_late_key(owner, e);
  }, true);
}
