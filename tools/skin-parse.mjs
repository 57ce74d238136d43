// The player library's parse of our base skin, made when the pages are built:
// the same object the library's own parse makes in the page (viscolours,
// playlist style, each sprite cut from its sheet as a PNG address, the GEN
// letters and their widths), so that a first start hands it to the player
// instead of unzipping the skin and cutting its few hundred sprites, a fifth
// of a second before the player can draw.
//
// It reads only what our skin generator writes (tools/skin-gen): 24-bit
// bitmaps, a full VISCOLOR.TXT and PLEDIT.TXT, no cursors, region or GENEX
// picture. A skin with anything else stops the build rather than being
// described differently from the library's parse.
import { read_bmp } from './skin-gen/bmp.mjs';
import { png } from './skin-gen/png.mjs';
import { unzip } from './skin-gen/zip.mjs';

// What the library's parse reads beyond the sprite sheets, and the playlist
// style keys its default skin sets (each must come from the skin itself).
const UNREAD = /^(.*[/\\])?(REGION\.TXT|GENEX\.(BMP|PNG)|[^/\\]+\.CUR)$/i;
const STYLE_KEYS = ['normal', 'current', 'normalbg', 'selectedbg', 'font'];
const VISCOLOURS = 24;
const LETTERS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ';
const CURSORS = ['CLOSE', 'EQCLOSE', 'EQNORMAL', 'EQSLID', 'EQTITLE', 'MAINMENU', 'MMENU', 'MIN', 'NORMAL', 'PCLOSE',
  'PNORMAL', 'POSBAR', 'PSIZE', 'PTBAR', 'PVSCROLL', 'PWINBUT', 'PWSNORM', 'PWSSIZE', 'SONGNAME', 'TITLEBAR', 'VOLBAL',
  'WINBUT', 'WSNORMAL', 'WSPOSBAR'];

// The last entry named BASE.EXT in any folder, as the library picks it.
function entry(files, base, ext) {
  const pattern = new RegExp(`^(.*[/\\\\])?${base}.(${ext})$`, 'i');
  return files.findLast(([name]) => pattern.test(name))?.[1] ?? null;
}

function sheet(files, name) {
  if (entry(files, name, 'png')) throw new Error(`the base skin's ${name} is a PNG picture, which the build does not cut`);
  const bytes = entry(files, name, 'bmp');
  if (!bytes) return null;
  const picture = read_bmp(bytes);
  if (!picture) throw new Error(`the base skin's ${name}.BMP is not a 24-bit bitmap`);
  return picture;
}

// A sprite as the page's canvas cuts it: pixels outside the sheet are clear.
function sprite_address(picture, { x, y, width, height }) {
  const inside = x >= 0 && y >= 0 && x + width <= picture.width && y + height <= picture.height;
  const channels = inside ? 3 : 4;
  const out = new Uint8Array(width * height * channels);
  for (let row = 0; row < height; row++) {
    for (let col = 0; col < width; col++) {
      const sx = x + col;
      const sy = y + row;
      if (sx < 0 || sy < 0 || sx >= picture.width || sy >= picture.height) continue;
      const from = (sy * picture.width + sx) * 3;
      const to = (row * width + col) * channels;
      out.set(picture.rgb.subarray(from, from + 3), to);
      if (channels === 4) out[to + 3] = 255;
    }
  }
  return `data:image/png;base64,${png(width, height, out, { alpha: !inside }).toString('base64')}`;
}

function viscolours(files) {
  const text = entry(files, 'VISCOLOR', 'txt')?.toString('utf8') ?? '';
  const colours = text.split('\n').map((line) => /^\s*(\d+)\s*,?\s*(\d+)\s*,?\s*(\d+)/.exec(line)).filter(Boolean)
    .map((m) => `rgb(${m.slice(1, 4).join(',')})`);
  // The library starts from its default skin's colours: a skin must set them all.
  if (colours.length < VISCOLOURS) throw new Error(`the base skin's VISCOLOR.TXT holds ${colours.length} colours, not ${VISCOLOURS}`);
  return colours;
}

// PLEDIT.TXT's [Text] section as the library reads it.
function playlist_style(files) {
  const text = entry(files, 'PLEDIT', 'txt')?.toString('utf8') ?? '';
  const sections = {};
  let section = null;
  for (const line of text.split(/[\r\n]+/g)) {
    const property = /^\s*([^;][^=]*)\s*=\s*(.*)\s*$/.exec(line);
    const heading = /^\s*\[(.+?)\]\s*$/.exec(line);
    if (property && section) {
      section[property[1].trim().toLowerCase()] = property[2].replace(/=.*$/g, '').trim().replace(/(^")|("$)|(^')|('$)/g, '');
    } else if (heading) {
      section = sections[heading[1].trim().toLowerCase()] = {};
    }
  }
  const style = sections.text ?? {};
  const missing = STYLE_KEYS.filter((key) => !style[key]);
  if (missing.length) throw new Error(`the base skin's PLEDIT.TXT sets no ${missing.join(', ')}`);
  for (const key of ['normal', 'current', 'normalbg', 'selectedbg', 'mbFG', 'mbBG']) {
    if (style[key]) style[key] = (style[key][0] === '#' ? style[key] : `#${style[key]}`).slice(0, 7);
  }
  return style;
}

// The GEN letters: each ends where the row's background colour comes back.
function gen_letters(picture) {
  const widths = {};
  const sprites = [];
  const colour_at = (x, y) => (x < picture.width ? [...picture.rgb.subarray((y * picture.width + x) * 3, (y * picture.width + x) * 3 + 3)].join() : null);
  for (const [y, prefix] of [[88, 'GEN_TEXT_SELECTED'], [96, 'GEN_TEXT']]) {
    const background = colour_at(0, y);
    let x = 1;
    for (const letter of LETTERS) {
      let next = x;
      while (colour_at(next, y) !== background && next < picture.width) next++;
      const sprite = { x, y, height: 7, width: next - x, name: `${prefix}_${letter}` };
      widths[sprite.name] = sprite.width;
      sprites.push(sprite);
      x = next + 1;
    }
  }
  return { widths, sprites };
}

// `wsz`: the skin file's bytes; `sprites`: the library's sprite layout,
// sheet name -> [{ name, x, y, width, height }] (hd-sprite-table.mjs).
export function parse_base_skin(wsz, sprites) {
  const files = unzip(wsz);
  const unread = files.find(([name]) => UNREAD.test(name));
  if (unread) throw new Error(`the base skin holds ${unread[0]}, which the build does not read`);
  const images = {};
  for (const [name, list] of Object.entries(sprites)) {
    const picture = sheet(files, name);
    if (!picture) continue;
    for (const sprite of list) images[sprite.name] = sprite_address(picture, sprite);
  }
  const gen = sheet(files, 'GEN');
  const letters = gen ? gen_letters(gen) : { widths: null, sprites: [] };
  for (const sprite of letters.sprites) images[sprite.name] = sprite_address(gen, sprite);
  return {
    colors: viscolours(files),
    playlistStyle: playlist_style(files),
    images,
    genLetterWidths: letters.widths,
    cursors: Object.fromEntries(CURSORS.map((name) => [name, null])),
    region: {},
    genExColors: null,
  };
}

// The esbuild plugin that writes the parse beside the pages and gives them
// its address as the module "velmo:base-skin-parse".
export function base_skin_parse_plugin(parsed) {
  return {
    name: 'base-skin-parse',
    setup(build) {
      build.onResolve({ filter: /^velmo:base-skin-parse$/ }, () => ({ path: 'VELMO-parse.json', namespace: 'velmo-parse' }));
      build.onLoad({ filter: /.*/, namespace: 'velmo-parse' }, () => ({ contents: JSON.stringify(parsed), loader: 'file' }));
    },
  };
}
