import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { harvest_rules } from '../../src/skins/hd-engine.js';
import { rebuild_playlist_text, rebuild_region, rebuild_visuals_colours } from '../../src/skins/skin-texts.js';

// A quadratic or cubic reader takes seconds to hours on these; a linear one
// a few milliseconds. The bound is loose for a busy machine.
const LINEAR_MS = 100;

const blanks = ' '.repeat(512 * 1024);
const tabs = '\t'.repeat(512 * 1024);
// A large cursor's rule as the player library writes it into its style text.
const rule_body = `#webamp .normal {cursor: url(data:image/x-win-bitmap;base64,${'A'.repeat(6 * 1024 * 1024)}), auto}`;

// Skin texts are refused past 512 KB; the style text holds rule bodies of
// megabytes.
const texts = [['512 KB of blanks', blanks], ['512 KB of tabs', tabs]];
// Each row: the reader, what it is given made from one of its inputs.
const readers = [
  ['playlist text', rebuild_playlist_text, (text) => `[Text]\r\n${text}\r\nNormal=#00FF00`, texts],
  ['playlist value', rebuild_playlist_text, (text) => `[Text]\r\nNormal=1${text}x\u2028y`, texts],
  ['region text', rebuild_region, (text) => `[Normal]\r\n${text}\r\nNumPoints=3\r\nPointList=0,0,1,0,1,1`, texts],
  ['region counts', rebuild_region, (text) => `[Normal]\r\nNumPoints=3${text}x\r\nPointList=0,0,1${text}x`, texts],
  ['region section', rebuild_region, (text) => `[${text}x]]\r\nNumPoints=3\r\nPointList=0,0,1,0,1,1`, texts],
  ['visuals colours', rebuild_visuals_colours, (text) => `1${text},2${text}x\n0,0,0`, texts],
  ['HD harvest', harvest_rules, (text) => `${text}{${text}}#a{background-image: url(data:image/png;base64,A)${text}x}`, texts],
  ['HD harvest', harvest_rules, (text) => text, [['a 6 MB rule body', rule_body]]],
];

describe('skin text readers', () => {
  it('read blanks, tabs and a 6 MB rule body in time linear in their length', () => {
    for (const [name, read, make, inputs] of readers) {
      for (const [what, text] of inputs) {
        // Flattened before the clock starts: only the reading is timed.
        const input = make(text);
        input.charCodeAt(input.length - 1);
        const started = performance.now();
        read(input);
        const ms = performance.now() - started;
        assert.ok(ms < LINEAR_MS, `${name} on ${what}: ${ms.toFixed(0)} ms`);
      }
    }
  });

  it('still read what real skins hold', () => {
    const style = '#webamp #main-window {background-image: url(data:image/png;base64,AAA)}\n'
      + '#webamp .normal {cursor: url(data:image/x-win-bitmap;base64,DDD), auto}\n'
      + ' #webamp #b{ background-image:url("data:image/png;base64,BBB") ; }';
    assert.deepEqual(harvest_rules(`${style}\n${rule_body}`), [
      { selector: '#webamp #main-window', url: 'data:image/png;base64,AAA' },
      { selector: '#webamp #b', url: 'data:image/png;base64,BBB' },
    ]);
    const colours = new TextDecoder().decode(rebuild_visuals_colours(`  0 ,  0,0 // background\n${blanks}\n24  40\t\t140\n`));
    assert.equal(colours, '0,0,0\n24,40,140\n');
  });
});
