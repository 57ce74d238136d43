// The player library parses a skin file at every start: it unzips the .wsz
// and cuts each bitmap into sprite pictures, a fifth of a second before the
// player can draw. The parse of the last skin loaded is kept in local
// storage and handed back when the same file is loaded again. A kept parse
// belongs to one file (the page's own skin files by their content-named
// address, any other by its length and a hash of its bytes) and to one build
// of the page's code (whose bundle address changes with its contents), so a
// changed skin file or a new player library parses afresh. Our base skin's
// parse is made when the pages are built, so even a first start skips it.

import { decoded_pictures } from './picture-ready.js';
import { SKIN_LIMITS } from './skin-vetting.js';
import { cancel_if_too_large, read_capped, said_too_large, too_large } from './skin-download.js';
import { rebuild_skin } from './skin-rebuild.js';
import { SkinAbandoned } from './skin-failures.js';

const KEY = 'vel.skin';
// The parse is written once start-up has settled, not in its way.
const WRITE_DELAY_MS = 3000;

// FNV-1a over the bytes, with their count.
export function skin_key(bytes, build = '') {
  let h = 0x811c9dc5;
  for (let i = 0; i < bytes.length; i++) h = Math.imul(h ^ bytes[i], 0x01000193);
  return `${build}|${bytes.length}|${(h >>> 0).toString(16)}`;
}

// Animated cursors come as raw bytes, which the text form cannot hold; such
// a skin is parsed at every start.
export function is_keepable(parsed) {
  return !!parsed && Object.values(parsed.cursors ?? {}).every((c) => c == null || typeof c.url === 'string');
}

function read(storage, key) {
  try {
    const kept = JSON.parse(storage.getItem(KEY) ?? 'null');
    return kept?.key === key ? kept.parsed : null;
  } catch {
    return null;
  }
}

function write(storage, key, parsed) {
  try {
    storage.setItem(KEY, JSON.stringify({ key, parsed }));
  } catch {
    // Too big for the storage: the next start parses again.
    try { storage.removeItem(KEY); } catch { /* nothing kept either way */ }
  }
}

// The page's own skin files are named by a hash of their contents
// (/assets/NAME-HASH.wsz), so their address alone names the bytes.
function own_asset_key(url, build, page) {
  try {
    const u = new URL(url, page);
    return u.origin === new URL(page).origin && u.pathname.startsWith('/assets/') ? `${build}|${u.href}` : null;
  } catch {
    return null;
  }
}

// Parses made when the pages were built (tools/skin-parse.mjs), as
// [skin file address, parse address]: a first start finds its skin's parse
// there instead of parsing it.
const shipped_parses = [];
export function ship_parse(skin_url, parse_url) {
  shipped_parses.push([skin_url, parse_url]);
}

function shipped_parse_for(url, page) {
  const href = absolute(url, page);
  return shipped_parses.find(([skin]) => absolute(skin, page) === href)?.[1] ?? null;
}

function absolute(url, page) {
  try {
    return new URL(url, page).href;
  } catch {
    return null;
  }
}

// The library's skin download and parse with the kept parse in front of
// them. `fetch_skin(url)` answers as `fetch` does; for the page's own skin
// files a kept parse, or else the parse made when the pages were built
// (`shipped(url)` names its address, or null; it is kept from then on), is
// found by the address, without downloading or reading the file; when none
// is found, `prepare_parse()` starts loading the parser while the file
// downloads. `parse_skin(file, parse)`: `file` is the skin
// file (or a promise of it) as the library hands it, `parse(file)` the
// library's own parse. A skin file that is not the page's own is rebuilt
// from what passes its vetting (`rebuild(bytes)`, skin-rebuild.js), and the
// library unzips only the rebuilt file, unless the parse is kept already,
// which it is only once it passed. Loads under way when
// `abandon_skin_loads()` runs end as abandoned (SkinAbandoned). Either way the
// parse is answered only once `ready(parsed)` has made its pictures ready to
// draw: the library puts a new skin on screen as soon as it has the parse,
// and the old sprites stay until then.
export function make_skin_cache({
  storage = () => globalThis.localStorage,
  build = import.meta.url,
  later = (f) => setTimeout(f, WRITE_DELAY_MS),
  fetch = (url) => globalThis.fetch(url),
  page = () => globalThis.location.href,
  prepare_parse = () => {},
  ready = async () => {},
  rebuild = rebuild_skin,
  file_limit = SKIN_LIMITS.file_bytes,
  shipped = (url) => shipped_parse_for(url, page()),
} = {}) {
  // The kept parse a download found, and the key of each page's own file
  // downloaded because nothing was kept for it.
  const found = new WeakMap();
  const keys = new WeakMap();

  // Every load under way waits on the same signal beside its own steps;
  // abandoning them ends them all and sets a new signal for later loads.
  let abandon = signal();
  const or_abandoned = (step, gone = abandon.promise) => Promise.race([step, gone]);
  function abandon_skin_loads() {
    abandon.reject(new SkinAbandoned());
    abandon = signal();
  }

  // A shipped parse that cannot be read is parsed afresh.
  async function read_shipped(url) {
    const address = shipped(url);
    if (!address) return null;
    try {
      const response = await fetch(address);
      return response.ok ? await response.json() : null;
    } catch {
      return null;
    }
  }

  async function fetch_skin(url) {
    const gone = abandon.promise;
    const key = own_asset_key(url, build, page());
    let kept = key && read(storage(), key);
    if (key && !kept) {
      kept = await read_shipped(url);
      if (kept) later(() => write(storage(), key, kept));
    }
    if (kept) {
      const marker = {};
      found.set(marker, kept);
      return { ok: true, statusText: 'OK', blob: async () => marker };
    }
    if (key) prepare_parse();
    // A file far larger than any skin is not read into the page at all: its
    // size is asked first, and a download ends as soon as its length is
    // known, before the library asks for its bytes (once its parser has
    // loaded).
    const said = !key && await or_abandoned(said_too_large(fetch, url, file_limit), gone);
    const response = said ? { ok: true, statusText: 'OK' } : await or_abandoned(fetch(url), gone);
    const oversize = said || cancel_if_too_large(response, file_limit);
    return {
      ok: response.ok,
      statusText: response.statusText,
      blob() {
        const reading = (async () => {
          if (oversize) throw too_large(file_limit);
          const blob = await or_abandoned(read_capped(response, file_limit), gone);
          if (key) keys.set(blob, key);
          return blob;
        })();
        // The library awaits it only once its parser has loaded; a refusal
        // is its failure to report then, not an unhandled one now.
        reading.catch(() => {});
        return reading;
      },
    };
  }

  // A load abandoned meanwhile neither keeps its parse nor readies its
  // pictures: the skin that took its place has them.
  function parse_skin(file, parse) {
    const gone = abandon.promise;
    let abandoned = false;
    gone.catch(() => { abandoned = true; });
    return or_abandoned((async () => {
      const parsed = await kept_or_parsed(file, parse, () => abandoned);
      if (!abandoned) await ready(parsed);
      return parsed;
    })(), gone);
  }

  async function kept_or_parsed(file, parse, abandoned) {
    const blob = await file;
    if (found.has(blob)) return found.get(blob);
    // A download of the page's own file was looked up already, and missed.
    let key = keys.get(blob);
    if (!key) {
      if (blob.size > file_limit) throw too_large(file_limit);
      const bytes = new Uint8Array(await blob.arrayBuffer());
      key = skin_key(bytes, build);
      const kept = read(storage(), key);
      if (kept) return kept;
      file = new Blob([await rebuild(bytes)]);
    }
    const parsed = await parse(file);
    if (is_keepable(parsed) && !abandoned()) later(() => write(storage(), key, parsed));
    return parsed;
  }

  return { fetch_skin, parse_skin, abandon_skin_loads };
}

function signal() {
  let reject;
  const promise = new Promise((_, no) => { reject = no; });
  promise.catch(() => {});
  return { promise, reject };
}

// The pictures of the skin on show, decoded, and held while it shows.
// eslint-disable-next-line no-unused-vars -- written only to keep them alive
let held = [];
// Until the player first shows, its skin is handed to it at once: it draws
// out of sight, and the page shows it once the pictures that drawing uses
// are decoded (pictures_before_showing); the skin's other pictures decode
// after that.
let shown = false;
let first_pictures = [];
let holding = 0;
async function hold_pictures(parsed) {
  const urls = Object.values(parsed?.images ?? {});
  const mine = ++holding;
  if (!shown) {
    first_pictures = urls;
    return;
  }
  const pictures = await decoded_pictures(urls);
  if (mine === holding) held = pictures;
}

// A picture that never settles must not keep the player out of sight.
const LONGEST_DECODE_MS = 5000;

// The pictures the player's elements draw now, or null when there is no
// player on the page.
function pictures_in_use(doc = globalThis.document) {
  const root = doc?.getElementById('webamp');
  if (!root) return null;
  const urls = [];
  for (const el of root.querySelectorAll('*')) {
    const url = /url\("?([^")]+)"?\)/.exec(getComputedStyle(el).backgroundImage)?.[1];
    if (url) urls.push(url);
  }
  return urls;
}

// Resolves once the pictures the laid-out first skin draws are decoded (or
// after LONGEST_DECODE_MS): a skin has hundreds, most of them for states
// not on screen (pressed buttons, other windows' shades), and those decode
// once the player shows. `in_use()` answers the pictures on screen, null
// for all of them. Later skins are handed over only when decoded.
export async function pictures_before_showing(in_use = pictures_in_use) {
  const all = first_pictures;
  const on_screen = new Set(in_use() ?? all);
  const mine = holding;
  await Promise.race([
    decoded_pictures(all.filter((url) => on_screen.has(url))),
    new Promise((resolve) => setTimeout(resolve, LONGEST_DECODE_MS)),
  ]);
  shown = true;
  first_pictures = [];
  // A skin chosen meanwhile stops them: its own pictures come first.
  const still_shown = () => mine === holding;
  decoded_pictures(all, still_shown).then((pictures) => {
    if (still_shown()) held = pictures;
  });
}

export const { fetch_skin, parse_skin, abandon_skin_loads } = make_skin_cache({
  prepare_parse: () => import('jszip').catch(() => {}),
  ready: hold_pictures,
});
