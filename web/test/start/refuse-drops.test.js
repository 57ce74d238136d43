import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { is_text_into_box, refuse_drops } from '../../src/start/refuse-drops.js';

// A drag event over an element matching `matches`, carrying `types`.
function drag(types, box = { disabled: false, readOnly: false }) {
  return {
    dataTransfer: { types },
    target: { closest: () => box },
    prevented: false,
    preventDefault() { this.prevented = true; },
  };
}

describe('drops from other programs', () => {
  it('leave only plain text over a text box to the web view', () => {
    const cases = [
      ['plain text into a box', drag(['text/plain']), true],
      ['a link (address and its text)', drag(['text/uri-list', 'text/plain']), false],
      ['files', drag(['Files', 'text/plain']), false],
      ['text over no box', drag(['text/plain'], null), false],
      ['text into a disabled box', drag(['text/plain'], { disabled: true, readOnly: false }), false],
      ['text into a read-only box', drag(['text/plain'], { disabled: false, readOnly: true }), false],
      ['html without plain text', drag(['text/html']), false],
    ];
    for (const [name, e, left] of cases) assert.equal(is_text_into_box(e), left, name);
  });

  it('are cancelled in the capture phase otherwise', () => {
    const handlers = {};
    refuse_drops({ addEventListener: (type, fn, capture) => { assert.equal(capture, true); handlers[type] = fn; } });
    const link = drag(['text/uri-list', 'text/plain']);
    const text = drag(['text/plain']);
    handlers.drop(link);
    handlers.drop(text);
    handlers.dragover(link);
    assert.equal(link.prevented, true);
    assert.equal(text.prevented, false);
  });
});
