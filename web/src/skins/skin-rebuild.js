// A foreign skin file made over before the player library sees it: the
// entries the library reads (its pictures, cursors and texts, found by name
// in any folder and letter case as the library finds them), each read and
// written again within the limits, in a new plain zip. The library gets
// only these rebuilt bytes, so what it reads is what was vetted here.
import { SKIN_LIMITS, check_declared, inflate_capped, refuse, zip_entries } from './skin-vetting.js';
import { picture_frames } from './picture-frames.js';
import { rebuild_cursor } from './skin-cursors.js';
import { rebuild_playlist_text, rebuild_region, rebuild_visuals_colours, skin_text } from './skin-texts.js';
import { redraw_picture } from './picture-redraw.js';
import { stored_zip } from './plain-files.js';

const MB = 1024 * 1024;

const PICTURES = ['BALANCE', 'CBUTTONS', 'EQMAIN', 'EQ_EX', 'GEN', 'GENEX', 'MAIN', 'MONOSTER', 'NUMBERS', 'NUMS_EX',
  'PLAYPAUS', 'PLEDIT', 'POSBAR', 'SHUFREP', 'TEXT', 'TITLEBAR', 'VOLUME'];
const CURSORS = ['CLOSE', 'EQCLOSE', 'EQNORMAL', 'EQSLID', 'EQTITLE', 'MAINMENU', 'MMENU', 'MIN', 'NORMAL', 'PCLOSE',
  'PNORMAL', 'POSBAR', 'PSIZE', 'PTBAR', 'PVSCROLL', 'PWINBUT', 'PWSNORM', 'PWSSIZE', 'SONGNAME', 'TITLEBAR', 'VOLBAL',
  'WINBUT', 'WSNORMAL', 'WSPOSBAR'];
const TEXTS = [
  ['PLEDIT', (text) => rebuild_playlist_text(text)],
  ['VISCOLOR', (text) => rebuild_visuals_colours(text)],
  ['REGION', (text, limits) => rebuild_region(text, limits)],
];

// The library's file lookup: a name ending in the base name, any
// character, then the extension, at the start or after a folder; the last
// such file counts, but the playlist text is the first.
const name_pattern = (base, ext) => new RegExp(`^(.*[/\\\\])?${base}.(${ext})$`, 'i');

// The zip's files by name as the library's zip reader holds them: a name
// given twice keeps its first place and its last entry.
function files_by_name(entries) {
  const files = new Map();
  for (const e of entries) if (!e.name.endsWith('/')) files.set(e.name, e);
  return [...files.values()];
}

function find(files, base, ext, first = false) {
  const pattern = name_pattern(base, ext);
  const found = files.filter((e) => pattern.test(e.name));
  return first ? found[0] : found.at(-1);
}

async function unpack(bytes, e) {
  const packed = bytes.subarray(e.data_at, e.data_at + e.packed);
  const data = e.method === 0 ? packed : await inflate_capped(packed, e.size, e.name);
  if (data.length !== e.size) refuse(`${e.name} inside it is damaged`);
  return data;
}

// The picture's frames against the limits; answers its pixels.
function check_frames(name, info, limits) {
  for (const { width, height } of info.frames ?? []) {
    if (width > limits.side || height > limits.side || width * height > limits.pixels) {
      refuse(`its picture ${name} is ${width} x ${height} pixels, far larger than a skin's`);
    }
  }
  if (info.frames?.length > limits.frames + 1) refuse(`its picture ${name} has ${info.frames.length - 1} frames, far more than a skin's`);
  if (info.scans > limits.scans) refuse(`its picture ${name} is drawn in ${info.scans} passes, far more than a skin's`);
  return info.width * info.height;
}

// The rebuilt skin as zip bytes; throws a SkinRefusal saying why a skin is
// refused. `redraw(bytes, info)` decodes a vetted picture and answers it as
// a PNG, or null to leave it out.
export async function rebuild_skin(bytes, { limits = SKIN_LIMITS, redraw = redraw_picture } = {}) {
  if (bytes.length > limits.file_bytes) refuse(`the file is larger than ${limits.file_bytes / MB} MB`);
  const entries = zip_entries(bytes, limits);
  check_declared(entries, limits);
  const files = files_by_name(entries);
  const out = [];
  let pixels = 0;
  for (const base of PICTURES) {
    const e = find(files, base, 'png|bmp');
    const data = e && await unpack(bytes, e);
    if (!data?.length) continue;
    const info = picture_frames(data);
    if (!info) refuse(`its picture ${e.name} is in a format skins never use`);
    // A picture that cannot be read to its end is left out, as the library
    // leaves out one it cannot decode; but not one too large to try.
    pixels += check_frames(e.name, info, limits);
    if (info.damaged) continue;
    if (pixels > limits.total_pixels) refuse('its pictures together are far larger than a skin\'s');
    const png = await redraw(data, info);
    if (png) out.push([`${base}.PNG`, png]);
  }
  let cursor_bytes = 0;
  for (const base of CURSORS) {
    const e = find(files, base, 'CUR');
    const data = e && await unpack(bytes, e);
    const cursor = data?.length ? rebuild_cursor(e.name, data, limits) : null;
    if (!cursor) continue;
    cursor_bytes += cursor.length;
    if (cursor_bytes > limits.cursor_bytes) refuse('its cursors together are far larger than a skin\'s');
    out.push([`${base}.CUR`, cursor]);
  }
  for (const [base, rebuild] of TEXTS) {
    const e = find(files, base, 'txt', base === 'PLEDIT');
    const data = e && await unpack(bytes, e);
    if (data) out.push([`${base}.TXT`, rebuild(skin_text(e.name, data, limits), limits)]);
  }
  // Without its main window's picture (a zip of other zips, of a readme) it
  // is no skin, and the library would show its own default skin for it.
  if (!out.some(([name]) => name === 'MAIN.PNG')) refuse('it holds no main window picture (MAIN.BMP), so it is no skin');
  return stored_zip(out);
}
