// The page colours that follow the skin: the chrome colours of a palette and
// the list colours of the skin's playlist style.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { palette_properties, parse_colour, playlist_properties, playlist_style_changed } from '../../src/skins/skin-colours.js';

describe('palette colours', () => {
  it('mixes the stops, rounded and limited to 0..255', () => {
    const p = palette_properties({ dark: [10, 20, 30], mid: [100, 100, 100], light: [200, 250, 300] });
    assert.equal(p['--c-hi'], 'rgb(160,190,220)'); // mid + (light - mid) x 0.6
    assert.equal(p['--c-lo'], 'rgb(5,10,15)'); // half way to black
    assert.equal(p['--c-btn1'], 'rgb(125,138,150)'); // 137.5 rounds up
    assert.equal(p['--c-btn2'], 'rgb(64,68,72)');
    assert.equal(p['--c-bar1'], 'rgb(110,115,120)');
    assert.equal(p['--c-bar2'], 'rgb(37,44,51)');
    assert.equal(p['--panel'], 'rgb(51,56,62)');
    assert.equal(p['--bevel-hi'], 'rgb(170,205,240)');
    assert.equal(p['--bevel-lo'], 'rgb(4,8,12)');
    const over = palette_properties({ dark: [0, 0, 0], mid: [255, 255, 255], light: [400, -50, 255] });
    assert.equal(over['--c-hi'], 'rgb(255,72,255)');
  });

  for (const [what, palette, text, selbg, seltext] of [
    ['a dark skin: light text, the selection darker still',
      { dark: [20, 20, 40], mid: [60, 60, 90], light: [120, 120, 160] }, '#e8e8f0', 'rgb(13,13,26)', '#ffffff'],
    ['a light skin: dark text, the selection lighter still, black on it',
      { dark: [170, 170, 170], mid: [200, 200, 200], light: [240, 240, 240] }, '#101014', 'rgb(221,221,221)', '#000000'],
    // Button face luma: mix(mix(150, 160, .25), mix(140, 150, .6), .5) = 148.9: not above 150.
    ['just under the text threshold', { dark: [140, 140, 140], mid: [150, 150, 150], light: [160, 160, 160] },
      '#e8e8f0', 'rgb(91,91,91)', '#ffffff'],
  ]) {
    it(what, () => {
      const p = palette_properties(palette);
      assert.equal(p['--text'], text);
      assert.equal(p['--c-selbg'], selbg);
      assert.equal(p['--c-seltext'], seltext);
    });
  }
});

describe('playlist colours', () => {
  const accepts = (v) => typeof v === 'string' && /^#[0-9a-f]{6}$|^rgb\(/i.test(v);

  it('takes the skin colours, falls back for a rejected one and mixes the odd rows and dim text', () => {
    const p = playlist_properties({
      normal: '#00FF00', current: 'not a colour', normalbg: 'rgb(0, 0, 100)', selectedbg: '#123456', font: 'Ari"al',
    }, accepts);
    assert.equal(p['--list'], '#00FF00');
    assert.equal(p['--led'], '#00FF00');
    assert.equal(p['--list-hi'], '#ffffff');
    assert.equal(p['--listbg'], 'rgb(0, 0, 100)');
    assert.equal(p['--sel'], '#123456');
    assert.equal(p['--oddrow'], 'rgb(0,13,95)');
    assert.equal(p['--dim'], 'rgb(0,153,40)');
    assert.equal(p['--listfont'], '"Arial", Tahoma, sans-serif');
  });

  it('uses every default without a style and sets no font', () => {
    const p = playlist_properties(undefined, accepts);
    assert.deepEqual([p['--list'], p['--list-hi'], p['--listbg'], p['--sel']], ['#00e000', '#ffffff', '#000000', '#0000c6']);
    assert.equal(p['--listfont'], undefined);
  });

  it('reads a colour text as hex, else its first three integers, else black', () => {
    assert.deepEqual(parse_colour('#A0b0C0'), [160, 176, 192]);
    assert.deepEqual(parse_colour('a0b0c0'), [160, 176, 192]);
    assert.deepEqual(parse_colour('rgb(1, 2, 3, 4)'), [1, 2, 3]);
    assert.deepEqual(parse_colour('red'), [0, 0, 0]);
  });

  it('reports each new playlist style object once', () => {
    const style = { normal: '#fff' };
    assert.equal(playlist_style_changed({ display: { skinPlaylistStyle: style } }), true);
    assert.equal(playlist_style_changed({ display: { skinPlaylistStyle: style } }), false);
    assert.equal(playlist_style_changed({ display: { skinPlaylistStyle: { ...style } } }), true);
  });
});
