// The HD sprite table: for every CSS selector the player library writes into
// its skin style element (less the leading "#webamp "), the sheet and the
// rectangle (x, y, width, height in classic pixels) of its sprite, so that
// the page can cut our 4x sheets along the same lines.
//
// The library's own sprite layout is read from the pinned package: the
// sources of skinSprites.ts, skinSelectors.ts and constants.ts that its
// source map carries are bundled together (constants.ts imports the
// library's default skin, which the map lacks and the table does not need)
// and evaluated. Text-font cells and the visuals window's letters, which the
// library finds at run time, come from the map and from our GEN picture.
import { readFileSync } from 'node:fs';
import { gen_letter_boxes } from './skin-gen/gen-window.mjs';

const SOURCES = ['skinSprites.ts', 'skinSelectors.ts', 'constants.ts'];

const SHEET_COUNTS = {
  GEN: 74, PLEDIT: 66, TEXT: 65, TITLEBAR: 36, EQMAIN: 20, EQ_EX: 18, SHUFREP: 16, CBUTTONS: 12, NUMBERS: 12,
  MONOSTER: 6, BALANCE: 5, PLAYPAUS: 5, POSBAR: 5, VOLUME: 5, MAIN: 1,
};
const ENTRIES = 346;

// The library's sprites, selectors and text-font map, from its source map.
export async function library_layout(esbuild, map_file) {
  const map = JSON.parse(readFileSync(map_file, 'utf8'));
  const files = Object.fromEntries(SOURCES.map((name) => {
    const i = map.sources.findIndex((s) => s.endsWith(`/js/${name}`));
    if (i < 0 || typeof map.sourcesContent?.[i] !== 'string') throw new Error(`${map_file} holds no ${name}`);
    return [name, map.sourcesContent[i]];
  }));
  const result = await esbuild.build({
    stdin: {
      contents: "export { default as sprites, FONT_LOOKUP } from './skinSprites.ts';\n" +
        "export { imageSelectors } from './skinSelectors.ts';\n",
      loader: 'ts',
      resolveDir: '/',
    },
    bundle: true,
    write: false,
    format: 'esm',
    platform: 'neutral',
    logLevel: 'silent',
    plugins: [{
      name: 'webamp-sources',
      setup(build) {
        build.onResolve({ filter: /.*/ }, ({ path }) => {
          const name = path.replace(/^\.\//, '');
          if (name === 'baseSkin.json') return { path: name, namespace: 'stub' };
          const file = SOURCES.find((s) => s === name || s === `${name}.ts`);
          if (!file) throw new Error(`the sprite layout imports ${path}, which the table cannot supply`);
          return { path: file, namespace: 'webamp' };
        });
        build.onLoad({ filter: /.*/, namespace: 'webamp' }, ({ path }) => ({ contents: files[path], loader: 'ts' }));
        build.onLoad({ filter: /.*/, namespace: 'stub' }, () => ({ contents: '{}', loader: 'json' }));
      },
    }],
  });
  const code = result.outputFiles[0].text;
  return import(`data:text/javascript;base64,${Buffer.from(code).toString('base64')}`);
}

export async function hd_sprite_table(esbuild, map_file) {
  const { sprites, FONT_LOOKUP, imageSelectors } = await library_layout(esbuild, map_file);
  const table = {};
  for (const [sheet, list] of Object.entries(sprites)) {
    if (sheet === 'TEXT') continue;
    for (const sprite of list) {
      // The time display's digits and minus signs come from NUMBERS, which
      // our skins carry; the library knows them in NUMS_EX as well.
      const from = sheet === 'NUMS_EX' ? sprites.NUMBERS.find((s) => `${s.name}_EX` === sprite.name) : sprite;
      const target = sheet === 'NUMS_EX' ? 'NUMBERS' : sheet;
      for (const selector of imageSelectors[sprite.name] ?? []) {
        table[selector] = [target, from.x, from.y, from.width, from.height];
      }
    }
  }
  for (const [ch, [row, col]] of Object.entries(FONT_LOOKUP)) {
    if ('<>{}'.includes(ch)) continue;  // they reuse the cells of [ and ]
    table[`.character-${ch.charCodeAt(0)}`] = ['TEXT', 5 * col, 6 * row, 5, 6];
  }
  for (const [letter, x, w] of gen_letter_boxes()) {
    const l = letter.toLowerCase();
    table[`.gen-text-${l}`] = ['GEN', x, 96, w, 7];
    table[`.gen-window.selected .gen-text-${l}`] = ['GEN', x, 88, w, 7];
  }
  check(table);
  return table;
}

function check(table) {
  const entries = Object.values(table);
  const counts = {};
  for (const [sheet] of entries) counts[sheet] = (counts[sheet] ?? 0) + 1;
  const wrong = Object.keys({ ...counts, ...SHEET_COUNTS }).filter((s) => counts[s] !== SHEET_COUNTS[s]);
  if (entries.length !== ENTRIES || wrong.length) {
    throw new Error(`the HD sprite table has ${entries.length} entries (not ${ENTRIES}); ` +
      `sheets off count: ${wrong.map((s) => `${s} ${counts[s] ?? 0}/${SHEET_COUNTS[s] ?? 0}`).join(', ')}`);
  }
}

// The esbuild plugin that gives the page the table as the module
// "velmo:hd-sprite-table".
export function hd_sprite_table_plugin(table) {
  return {
    name: 'hd-sprite-table',
    setup(build) {
      build.onResolve({ filter: /^velmo:hd-sprite-table$/ }, () => ({ path: 'hd-sprite-table', namespace: 'velmo' }));
      build.onLoad({ filter: /.*/, namespace: 'velmo' }, () => ({ contents: JSON.stringify(table), loader: 'json' }));
    },
  };
}
