import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { clear_marquee_text, marquee_seconds } from '../../src/player/clear-text.js';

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
});
