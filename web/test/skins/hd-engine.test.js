// The HD engine's pixel work and text handling on plain arrays and text.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { harvest_rules, is_gen_selector, skin_signature, table_key, text_hash } from '../../src/skins/hd-engine.js';
import { palette_from_pixels, recolour_to_palette, scale2x, upscale_words } from '../../src/skins/hd-pixels.js';

const word = (r, g, b, a = 255) => ((a << 24) | (b << 16) | (g << 8) | r) >>> 0;
const channels = (w) => [w & 255, (w >>> 8) & 255, (w >>> 16) & 255, w >>> 24];

describe('Scale2x', () => {
  it('turns one pixel into a 2 x 2 block, and into 4 x 4 at scale 4', () => {
    const red = word(255, 0, 0);
    assert.deepEqual([...scale2x(Uint32Array.of(red), 1, 1)], [red, red, red, red]);
    const four = upscale_words(Uint32Array.of(red), 1, 1, 4);
    assert.equal(four.length, 16);
    assert.ok(four.every((w) => w === red));
    assert.deepEqual([...upscale_words(Uint32Array.of(red), 1, 1, 1)], [red]);
  });

  // The centre of a 3 x 3 picture, given its top (B), left (D), right (F)
  // and bottom (H) neighbours; the corners are E.
  const centre = ({ b = 0, d = 0, f = 0, h = 0 }) => {
    const E = 0;
    const src = Uint32Array.of(E, b, E, d, E, f, E, h, E).map((v, i) => (i === 4 ? 9 : v));
    const out = scale2x(src, 3, 3);
    const at = (x, y) => out[y * 6 + x];
    return [at(2, 2), at(3, 2), at(2, 3), at(3, 3)];
  };
  const transparent = word(1, 2, 3, 0);
  const opaque = word(1, 2, 3, 255);

  for (const [what, neighbours, expected] of [
    ['all neighbours alike, not like E: every corner copies', { b: 5, d: 5, f: 5, h: 5 }, [9, 9, 9, 9]],
    ['B = D only: top left takes B', { b: 5, d: 5, f: 6, h: 7 }, [5, 9, 9, 9]],
    ['B = F only: top right takes F', { b: 5, d: 6, f: 5, h: 7 }, [9, 5, 9, 9]],
    ['H = D only: bottom left takes D', { b: 6, d: 5, f: 7, h: 5 }, [9, 9, 5, 9]],
    ['F = H only: bottom right takes H', { b: 6, d: 7, f: 5, h: 5 }, [9, 9, 9, 5]],
    ['colours equal but alpha differs: no edge', { b: transparent, d: opaque, f: 6, h: 7 }, [9, 9, 9, 9]],
  ]) {
    it(what, () => {
      const got = centre(neighbours);
      // Every neighbour equal means D = H and B = F too, so no corner changes.
      assert.deepEqual(got, expected);
    });
  }

  it('takes a neighbour outside the picture as the pixel itself', () => {
    // A 2 x 1 picture: left pixel's B, D and H are itself, so no corner moves.
    const out = scale2x(Uint32Array.of(1, 2), 2, 1);
    assert.deepEqual([...out], [1, 1, 2, 2, 1, 1, 2, 2]);
  });
});

describe('recolouring to a palette', () => {
  const palette = { dark: [0, 0, 100], mid: [100, 0, 0], light: [200, 200, 200] };

  it('maps brightness onto the dark, mid and light stops and keeps alpha', () => {
    const words = Uint32Array.of(word(0, 0, 0, 128), word(255, 255, 255), word(128, 128, 128), word(64, 64, 64), word(9, 9, 9, 0));
    recolour_to_palette(words, palette);
    assert.deepEqual(channels(words[0]), [0, 0, 100, 128]);
    assert.deepEqual(channels(words[1]), [200, 200, 200, 255]);
    // L = 128 / 255 x 2 = 1.0039: just past mid towards light.
    assert.deepEqual(channels(words[2]), [100, 1, 1, 255]);
    // L = 0.502: half way from dark to mid.
    assert.deepEqual(channels(words[3]), [50, 0, 50, 255]);
    assert.deepEqual(channels(words[4]), [9, 9, 9, 0], 'a fully transparent pixel stays');
  });
});

describe('the palette of a picture', () => {
  // n pixels, all opaque and sampled only at every third index.
  const picture = (samples, { alpha = 255 } = {}) => {
    const bytes = new Uint8ClampedArray(samples.length * 3 * 4);
    samples.forEach(([r, g, b], i) => bytes.set([r, g, b, alpha], i * 12));
    return bytes;
  };
  const grey = (n) => Array.from({ length: n }, (_, i) => [i * 10, i * 10, i * 10]);

  it('needs 20 sampled opaque pixels', () => {
    assert.equal(palette_from_pixels(picture(grey(19))), null);
    assert.notEqual(palette_from_pixels(picture(grey(20))), null);
    assert.equal(palette_from_pixels(picture(grey(40), { alpha: 199 })), null, 'nearly transparent pixels are not sampled');
  });

  it('takes dark, mid and light at 5, 50 and 95 %, and the most colourful bright one as text', () => {
    const samples = grey(20);
    samples[15] = [250, 0, 0]; // luma 74.75: sorts low, below the 60 % mark
    samples[16] = [0, 250, 250]; // luma 175.25: among the bright, most colourful
    samples[17] = [100, 250, 100]; // also bright, less colourful
    const p = palette_from_pixels(picture(samples));
    assert.deepEqual(p.dark, [10, 10, 10]);
    assert.deepEqual(p.light, [190, 190, 190]);
    assert.deepEqual(p.text, [0, 250, 250]);
    assert.equal(p.mid.length, 3);
  });
});

describe('the skin style text', () => {
  it('harvests selector and data URL pairs, with or without quotes, ";" and spaces', () => {
    const text = [
      '#webamp #main-window {background-image: url(data:image/png;base64,AAA)}',
      '#webamp .gen-window .gen-top{ background-image:url("data:image/png;base64,BBB") ; }',
      "  #webamp #a  {\n background-image: url('data:image/gif;base64,CCC');\n}",
      '#webamp .cursor {cursor: url(data:image/x-win-bitmap;base64,DDD), auto}',
      '#webamp #b {background-image: url(https://elsewhere/x.png)}',
      '#webamp .gen-text-a {width: 6px;}',
    ].join('\n');
    assert.deepEqual(harvest_rules(text), [
      { selector: '#webamp #main-window', url: 'data:image/png;base64,AAA' },
      { selector: '#webamp .gen-window .gen-top', url: 'data:image/png;base64,BBB' },
      { selector: '#webamp #a', url: 'data:image/gif;base64,CCC' },
    ]);
  });

  it('tells GEN selectors and the sprite table key of a selector', () => {
    assert.deepEqual(
      ['#webamp .gen-text-a', '#webamp #gen-close', '#webamp .gen-window .x', '#webamp #main-window', '#webamp .general'].map(is_gen_selector),
      [true, true, true, false, false],
    );
    assert.equal(table_key('#webamp   .actions #next.winamp-active'), '.actions #next.winamp-active');
  });

  it('hashes every 97th unit in signed 32 bits', () => {
    assert.equal(text_hash(''), 0);
    assert.equal(text_hash('a'), 97);
    const text = 'x'.repeat(97) + 'y';
    assert.equal(text_hash(text), 120 * 31 + 121);
    const long = 'z'.repeat(97 * 20);
    let h = 0;
    for (let i = 0; i < 20; i++) h = (h * 31 + 122) | 0;
    assert.equal(text_hash(long), h);
    assert.ok(h < 0 || h > 0);
  });

  it('forms the signature from HD, the probe, the sheet set and the text', () => {
    const set = { sheets: { BALANCE: '/assets/BALANCE-1.png', MAIN: '/assets/MAIN-1.png' } };
    assert.equal(skin_signature({ hd: true, gen_missing: false, hi_res: set, text: 'a' }), 'true|false|/assets/BALANCE-1.png|1|97');
    assert.equal(skin_signature({ hd: true, gen_missing: true, hi_res: { sheets: {} }, text: '' }), 'true|true|hr|0|0');
    assert.equal(skin_signature({ hd: false, gen_missing: false, hi_res: null, text: 'ab' }), 'false|false||2|97');
  });
});
