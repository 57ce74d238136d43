// Readable text on the skin's colours.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { contrast_ratio, readable } from '../../src/skins/text-contrast.js';
import { readable_text_properties } from '../../src/skins/skin-colours.js';

const hue = ([r, g, b]) => {
  const max = Math.max(r, g, b);
  const d = max - Math.min(r, g, b);
  if (!d) return null;
  const h = max === r ? ((g - b) / d) % 6 : max === g ? (b - r) / d + 2 : (r - g) / d + 4;
  return (h * 60 + 360) % 360;
};

describe('readable text', () => {
  it('measures contrast as the accessibility guidelines do', () => {
    assert.equal(contrast_ratio([0, 0, 0], [255, 255, 255]), 21);
    assert.equal(contrast_ratio([255, 255, 255], [0, 0, 0]), 21);
    assert.ok(Math.abs(contrast_ratio([118, 118, 118], [255, 255, 255]) - 4.54) < 0.01);
  });

  for (const [what, fg, bg, way] of [
    ['cyan on the light grey of a steel button goes darker', [0, 187, 224], [130, 133, 138], 'darker'],
    ['orange on a dark brown button goes lighter', [224, 97, 0], [61, 40, 30], 'lighter'],
    ['light text on a mid grey goes darker, the nearer way', [232, 232, 240], [167, 171, 177], 'darker'],
    ['slate title text on a pale title bar goes darker', [110, 122, 140], [172, 177, 183], 'darker'],
    ['green already readable on black stays', [0, 224, 0], [0, 0, 0], 'same'],
  ]) {
    it(what, () => {
      const out = readable(fg, bg);
      assert.ok(contrast_ratio(out, bg) >= 4.5, `${out} on ${bg}: ${contrast_ratio(out, bg)}`);
      if (way === 'same') {
        assert.deepEqual(out, fg);
        return;
      }
      const lum = (c) => c.reduce((a, v) => a + v, 0);
      assert.equal(lum(out) < lum(fg) ? 'darker' : 'lighter', way);
      if (hue(fg) !== null && hue(out) !== null) assert.ok(Math.abs(hue(out) - hue(fg)) < 8, `hue ${hue(fg)} -> ${hue(out)}`);
    });
  }

  it('derives every bar text from the colours set, falling back to the stylesheet\'s own', () => {
    const steel = { '--c-btn1': 'rgb(167,171,177)', '--c-btn2': 'rgb(93,96,100)', '--led': '#00BBE0', '--text': '#e8e8f0' };
    const out = readable_text_properties((name) => steel[name] ?? '');
    const parse = (t) => t.match(/\d+/g).map(Number);
    const face = [130, 134, 139];
    assert.ok(contrast_ratio(parse(out['--c-on']), face) >= 4.5);
    assert.ok(contrast_ratio(parse(out['--c-btn-text']), face) >= 4.5);
    // Faces not set are the stylesheet's dark ones, on which these read as they are.
    assert.equal(out['--c-logo'], 'rgb(0,187,224)');
    assert.equal(out['--c-title-on'], 'rgb(232,232,246)');
  });
});
