import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import * as esbuild from 'esbuild';

import { hd_sprite_table } from '../../tools/hd-sprite-table.mjs';
import { png_header } from '../../tools/skin-gen/png.mjs';
import { WEBAMP_MAP } from './fakes/page-bundle.js';

const skins = fileURLToPath(new URL('../skins', import.meta.url));

describe('the HD sprite table', () => {
  let table;
  before(async () => {
    table = await hd_sprite_table(esbuild, WEBAMP_MAP);
  });

  it('holds every sprite selector of the player, the text font and the visuals letters, sheet by sheet', () => {
    const counts = {};
    for (const [sheet] of Object.values(table)) counts[sheet] = (counts[sheet] ?? 0) + 1;
    assert.deepEqual(counts, {
      GEN: 74, PLEDIT: 66, TEXT: 65, TITLEBAR: 36, EQMAIN: 20, EQ_EX: 18, SHUFREP: 16, CBUTTONS: 12, NUMBERS: 12,
      MONOSTER: 6, BALANCE: 5, PLAYPAUS: 5, POSBAR: 5, VOLUME: 5, MAIN: 1,
    });
    for (const [selector, entry] of [
      ['#main-window', ['MAIN', 0, 0, 275, 116]],
      ['#equalizer-window:not(.shade)', ['EQMAIN', 0, 0, 275, 116]],
      ['#balance', ['BALANCE', 9, 0, 38, 420]],
      ['.actions #next.winamp-active', ['CBUTTONS', 92, 18, 22, 18]],
      ['#time #minus-sign', ['NUMBERS', 9, 6, 5, 1]],
      ['#time.countdown #minus-sign', ['NUMBERS', 20, 6, 5, 1]],
      ['.digit-7', ['NUMBERS', 63, 0, 9, 13]],
      ['.character-97', ['TEXT', 0, 0, 5, 6]],
      ['.character-91', ['TEXT', 110, 6, 5, 6]],
      ['.gen-text-i', ['GEN', 53, 96, 3, 7]],
      ['.gen-window.selected .gen-text-z', ['GEN', 165, 88, 5, 7]],
    ]) {
      assert.deepEqual(table[selector], entry, selector);
    }
    for (const ch of '<>{}') assert.equal(table[`.character-${ch.charCodeAt(0)}`], undefined, ch);
  });

  it('cuts every entry from inside its sheet in each of the four sets', () => {
    for (const set of ['velhd', 'hd/neon', 'hd/steel', 'hd/ember']) {
      const sizes = {};
      for (const [selector, [sheet, x, y, w, h]] of Object.entries(table)) {
        sizes[sheet] ??= png_header(readFileSync(join(skins, set, `${sheet}.png`)));
        const { width, height } = sizes[sheet];
        assert.ok(x >= 0 && y >= 0 && w > 0 && h > 0 && 4 * (x + w) <= width && 4 * (y + h) <= height,
          `${set} ${selector}: ${sheet} ${x},${y},${w},${h} in ${width}x${height}`);
      }
    }
  });

  it('stops the build when the player library no longer has the sprite layout it counts on', async () => {
    const map = JSON.parse(readFileSync(WEBAMP_MAP, 'utf8'));
    const i = map.sources.findIndex((s) => s.endsWith('/js/skinSelectors.ts'));
    map.sourcesContent[i] = map.sourcesContent[i].replace('MAIN_WINDOW_BACKGROUND: ["#main-window"],', '');
    const dir = mkdtempSync(join(tmpdir(), 'velmo-map-'));
    try {
      writeFileSync(join(dir, 'changed.js.map'), JSON.stringify(map));
      await assert.rejects(hd_sprite_table(esbuild, join(dir, 'changed.js.map')), /345 entries \(not 346\).*MAIN 0\/1/);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
