import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { clear_marquee_text, marquee_seconds, marquee_step } from '../../src/player/clear-text.js';

describe('clear-text marquee', () => {
  it('shows one loop of the library text, trimmed, with the library product text as VELMO', () => {
    const cases = [
      ['1. Artist - Song (3:05)  ***  1. Artist - Song (3:05)', '1. Artist - Song (3:05)'],
      ['Volume: 80%                    ', 'Volume: 80%'],
      ['Winamp 2.91', 'VELMO'],
      ['WINAMP 5.9 build', 'VELMO'],
      ['Winamp rocks', 'Winamp rocks'],
      ['Winamps 2', 'Winamps 2'],
      ['1. Winamp 2 covers', '1. Winamp 2 covers'],
      ['', ''],
    ];
    for (const [raw, shown] of cases) assert.equal(clear_marquee_text(raw), shown, raw);
  });

  it('scrolls at 24 px a second, one loop lasting at least 4 s', () => {
    assert.equal(marquee_seconds(48), 4);
    assert.equal(marquee_seconds(240), 10);
  });

  it('steps the scroll in whole pixels, starting over after one loop', () => {
    const cases = [
      // [ms played, loop width in px, px scrolled]
      [0, 240, 0],
      [40, 240, 0],
      [42, 240, 1],
      [1000, 240, 24],
      [9999, 240, 239],
      [10000, 240, 0],
      [10500, 240, 12],
      [2000, 48, 24], // a short loop still lasts 4 s
      [1000, 245.6, 24],
      [10233, 245.6, 245],
    ];
    for (const [ms, width, px] of cases) assert.equal(marquee_step(ms, width), px, `${ms} ms of ${width} px`);
  });
});
