import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { late_key_fate, make_press_log, type_late_key } from '../../src/player/late-keys.js';

globalThis.InputEvent ??= class InputEvent extends Event {
  constructor(type, init) {
    super(type, init);
    this.inputType = init.inputType;
  }
};

// A text field with the parts of an input the late keys use.
function field(value, start, end = start) {
  const f = new EventTarget();
  Object.assign(f, { value, selectionStart: start, selectionEnd: end, inputs: [] });
  f.setRangeText = (text, from, to) => {
    f.value = f.value.slice(0, from) + text + f.value.slice(to);
    f.selectionStart = f.selectionEnd = from + text.length;
  };
  f.addEventListener('input', (e) => f.inputs.push(e.inputType));
  return f;
}

describe('late keys', () => {
  it('belong to the focus as the first press made after them came in', () => {
    const log = make_press_log();
    log.pressed(10, 'name');
    log.pressed(20, 'artist');
    assert.deepEqual([5, 15, 20, 25].map((t) => log.owner_at(t)), ['name', 'artist', undefined, undefined]);
  });

  it('are typed into their field, dropped, or handled as usual', () => {
    const fields = new Set(['name', 'artist', 'gone']);
    const env = { is_field: (el) => fields.has(el), on_page: (el) => el !== 'gone' };
    for (const [owner, active, fate] of [
      [undefined, 'body', 'pass'],
      ['name', 'name', 'pass'],
      ['name', 'artist', 'type'],
      ['name', 'body', 'type'],
      ['gone', 'body', 'drop'],
      ['body', 'name', 'drop'],
      ['body', 'button', 'pass'],
    ]) {
      assert.equal(late_key_fate(owner, active, env), fate, `${owner} -> ${active}`);
    }
  });

  it('edit the field at its own caret', () => {
    for (const [key, value, start, end, after, caret] of [
      ['w', 'Slo', 3, 3, 'Slow', 4],
      ['x', 'abcd', 1, 3, 'axd', 2],
      ['Backspace', 'abc', 2, 2, 'ac', 1],
      ['Backspace', 'abc', 0, 0, 'abc', 0],
      ['Backspace', 'abcd', 1, 3, 'ad', 1],
      ['Delete', 'abc', 1, 1, 'ac', 1],
      ['Delete', 'abc', 3, 3, 'abc', 3],
      ['Enter', 'abc', 1, 1, 'abc', 1],
    ]) {
      const f = field(value, start, end);
      type_late_key(f, { key });
      assert.deepEqual([f.value, f.selectionStart], [after, caret], `${key} in ${value}`);
      assert.equal(f.inputs.length, after === value ? 0 : 1, `${key}: one input event per change`);
    }
    const f = field('ab', 2);
    type_late_key(f, { key: 'c', ctrlKey: true });
    assert.equal(f.value, 'ab', 'shortcuts are not typed');
  });
});
