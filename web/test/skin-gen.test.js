// Our own skins: the generator draws exactly the committed files, and each
// skin holds what the player and the page expect of it.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { read_bmp } from '../../tools/skin-gen/bmp.mjs';
import { png_header } from '../../tools/skin-gen/png.mjs';
import { unzip } from '../../tools/skin-gen/zip.mjs';

const root = fileURLToPath(new URL('../..', import.meta.url));
const committed = join(root, 'web', 'skins');
const SKINS = { 'VELMO.wsz': 'velhd', 'neon.wsz': 'hd/neon', 'steel.wsz': 'hd/steel', 'ember.wsz': 'hd/ember' };

const BITMAPS = {
  BALANCE: [47, 433], CBUTTONS: [136, 36], EQMAIN: [275, 315], EQ_EX: [275, 56], GEN: [194, 109], MAIN: [275, 116],
  MONOSTER: [56, 24], NUMBERS: [108, 13], PLAYPAUS: [48, 9], PLEDIT: [280, 186], POSBAR: [307, 10],
  SHUFREP: [92, 85], TEXT: [155, 18], TITLEBAR: [344, 87], VOLUME: [68, 433],
};
const EQC = [275, 87];

const PLAYLIST_COLOURS = {
  'VELMO.wsz': ['#00E000', '#FFFFFF', '#000000', '#1C2E7C'],
  'neon.wsz': ['#00EB00', '#E6F0E9', '#000000', '#13412A'],
  'steel.wsz': ['#00BBE0', '#FFFFFF', '#000000', '#BCC3CC'],
  'ember.wsz': ['#E06100', '#FFFFFF', '#000000', '#5B1C17'],
};

const VISCOLORS = [
  '0,0,0', '26,34,40',
  '255,72,196', '241,82,192', '226,92,189', '212,102,185', '198,111,181', '183,121,177', '169,131,174', '155,141,170',
  '140,151,166', '126,161,162', '112,171,159', '97,181,155', '83,190,151', '69,200,147', '54,210,144', '40,220,140',
  '210,255,225', '170,240,200', '120,225,170', '80,205,140', '50,180,110',
  '255,255,255',
];

// x and width of every visuals-window letter, a to z.
const GEN_LETTERS = [
  [1, 6], [8, 5], [14, 5], [20, 6], [27, 5], [33, 5], [39, 6], [46, 6], [53, 3], [57, 5], [63, 5], [69, 5], [75, 7],
  [83, 6], [90, 6], [97, 5], [103, 6], [110, 6], [117, 5], [123, 5], [129, 6], [136, 6], [143, 7], [151, 6], [158, 6],
  [165, 5],
];

function files_under(dir) {
  return readdirSync(dir).flatMap((name) => {
    const full = join(dir, name);
    return statSync(full).isDirectory() ? files_under(full) : [full];
  });
}

const archive = (name) => new Map(unzip(readFileSync(join(committed, name))));

describe('the skin generator', () => {
  let out;
  before(() => {
    out = mkdtempSync(join(tmpdir(), 'velmo-skins-'));
    const run = spawnSync(process.execPath, [join(root, 'tools', 'skin-gen', 'generate.mjs'), out], { encoding: 'utf8' });
    assert.equal(run.status, 0, run.stderr);
  });
  after(() => rmSync(out, { recursive: true, force: true }));

  it('writes the committed files byte for byte, and nothing else is committed there', () => {
    const written = files_under(out).map((f) => relative(out, f)).sort();
    const tracked = spawnSync('git', ['ls-files', 'web/skins'], { cwd: root, encoding: 'utf8' }).stdout
      .split('\n').filter(Boolean).map((f) => relative('web/skins', f)).sort();
    assert.deepEqual(tracked, written);
    for (const file of written) {
      assert.ok(readFileSync(join(out, file)).equals(readFileSync(join(committed, file))), `${file} differs`);
    }
  });
});

describe('the skin files', () => {
  for (const name of Object.keys(SKINS)) {
    it(`${name} holds 24-bit bitmaps of the classic sizes and its text files`, () => {
      const files = archive(name);
      const bitmaps = name === 'VELMO.wsz' ? { ...BITMAPS, EQC } : BITMAPS;
      assert.deepEqual([...files.keys()].sort(),
        [...Object.keys(bitmaps).map((b) => `${b}.BMP`), 'PLEDIT.TXT', 'VISCOLOR.TXT', 'readme.txt'].sort());
      for (const [bitmap, [w, h]] of Object.entries(bitmaps)) {
        const { width, height, depth } = read_bmp(files.get(`${bitmap}.BMP`));
        assert.deepEqual([width, height, depth], [w, h, 24], bitmap);
      }
      const readme = files.get('readme.txt').toString('latin1');
      assert.equal(readme.trim().split('\n').length, 1);
      const viscolors = files.get('VISCOLOR.TXT').toString('latin1').trim().split(/\r?\n/)
        .map((line) => /^(\d+,\d+,\d+)/.exec(line)[1]);
      assert.deepEqual(viscolors, VISCOLORS);
      const pledit = files.get('PLEDIT.TXT').toString('latin1');
      const [normal, current, normalbg, selectedbg] = PLAYLIST_COLOURS[name];
      assert.equal(pledit, `[Text]\r\nNormal=${normal}\r\nCurrent=${current}\r\nNormalBG=${normalbg}\r\n` +
        `SelectedBG=${selectedbg}\r\nFont=Arial\r\n`);
    });
  }

  it('each skin has 16 RGB sheets at exactly four times its bitmaps', () => {
    for (const folder of Object.values(SKINS)) {
      const sheets = readdirSync(join(committed, folder)).sort();
      assert.deepEqual(sheets, [...Object.keys(BITMAPS), 'EQC'].sort().map((s) => `${s}.png`));
      for (const [sheet, [w, h]] of Object.entries({ ...BITMAPS, EQC })) {
        const header = png_header(readFileSync(join(committed, folder, `${sheet}.png`)));
        assert.deepEqual(header, { width: 4 * w, height: 4 * h, depth: 8, colour_type: 2 }, `${folder}/${sheet}`);
      }
    }
  });

  // The player finds the letters by scanning a row from x 1 for the colour
  // of the pixel at x 0; one pixel of that colour parts two letters.
  function scan_letters({ width, rgb }, y) {
    const colour = (x) => rgb.subarray((y * width + x) * 3, (y * width + x) * 3 + 3).join(',');
    const background = colour(0);
    const found = [];
    let x = 1;
    for (let n = 0; n < 26; n++) {
      let end = x;
      while (end < width && colour(end) !== background) end++;
      found.push([x, end - x]);
      x = end + 1;
    }
    return found;
  }

  it('every GEN picture gives the player the visuals letters where the sprite table expects them', () => {
    for (const name of Object.keys(SKINS)) {
      const gen = read_bmp(archive(name).get('GEN.BMP'));
      assert.deepEqual(scan_letters(gen, 88), GEN_LETTERS, `${name} row 88`);
      assert.deepEqual(scan_letters(gen, 96), GEN_LETTERS, `${name} row 96`);
    }
  });
});
