import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { drop_effect } from '../../src/player/drop-effect.js';
import { MAX_PRESET_FILE_BYTES, first_eq_preset, load_eq_preset_file } from '../../src/player/eq-preset-file.js';

const HEADER = 'Winamp EQ library file v1.1\x1a!--';

// A preset file of the given band bytes (ten bands, then the preamp).
function eqf(levels, name = 'Rock') {
  const bytes = new Uint8Array(HEADER.length + 257 + 11);
  bytes.set([...HEADER].map((c) => c.charCodeAt(0)));
  bytes.set([...name].map((c) => c.charCodeAt(0)), HEADER.length);
  bytes.set(levels, HEADER.length + 257);
  return bytes;
}

describe('a dropped equalizer preset file', () => {
  it('gives its first preset\'s sliders, top byte 0 to slider 100', () => {
    const preset = first_eq_preset(eqf([0, 63, 31, 32, 0, 0, 0, 0, 0, 200, 63]));
    assert.deepEqual(preset, {
      60: 100, 170: 0, 310: 51, 600: 49, 1000: 100, 3000: 100, 6000: 100, 12000: 100, 14000: 100, 16000: 0, preamp: 0,
    });
  });

  it('is refused when it is not one', () => {
    const cases = [
      ['too short', eqf([]).subarray(0, 100)],
      ['another header', (() => { const b = eqf(Array(11).fill(0)); b[0] = 0x57 + 1; return b; })()],
      ['not bytes', 'Winamp EQ library file v1.1'],
    ];
    for (const [name, bytes] of cases) assert.equal(first_eq_preset(bytes), null, name);
  });

  it('moves the sliders, and a file larger than any preset library is not read', async () => {
    const answer = (bytes) => async () => new Response(bytes);
    const actions = [];
    assert.equal(await load_eq_preset_file('u', (a) => actions.push(a), { fetch_fn: answer(eqf(Array(11).fill(63))) }), true);
    assert.equal(actions.length, 11);
    assert.deepEqual(actions[0], { type: 'SET_BAND_VALUE', band: 60, value: 0 });
    assert.deepEqual(actions[10], { type: 'SET_BAND_VALUE', band: 'preamp', value: 0 });
    const huge = new Uint8Array(MAX_PRESET_FILE_BYTES + 1);
    huge.set(eqf(Array(11).fill(0)));
    assert.equal(await load_eq_preset_file('u', (a) => actions.push(a), { fetch_fn: answer(huge) }), false);
    assert.equal(actions.length, 11);
  });
});

describe('the action a drag from another program is taken with', () => {
  it('is one the source offers, copy first', () => {
    const cases = [
      ['copy', 'copy'], ['copyLink', 'copy'], ['all', 'copy'], ['uninitialized', 'copy'], ['copyMove', 'copy'],
      ['link', 'link'], ['linkMove', 'link'], ['move', 'move'], ['none', 'none'],
    ];
    for (const [allowed, effect] of cases) assert.equal(drop_effect({ effectAllowed: allowed }), effect, allowed);
  });
});
