// The player library parses a skin file at every start: it unzips the .wsz
// and cuts each bitmap into sprite pictures, a fifth of a second before the
// player can draw. The parse of the last skin loaded is kept in local
// storage and handed back when the same file is loaded again. A kept parse
// belongs to one file (its length and a hash of its bytes) and to one build
// of the page's code (whose bundle address changes with its contents), so a
// changed skin file or a new player library parses afresh.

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

// The library's skin parse with the kept one in front of it: `file` is the
// skin file (or a promise of it) as the library hands it, `parse(file)` the
// library's own parse.
export function make_skin_cache({
  storage = () => globalThis.localStorage,
  build = import.meta.url,
  later = (f) => setTimeout(f, WRITE_DELAY_MS),
} = {}) {
  return async function parse_skin(file, parse) {
    let key = null;
    try {
      const blob = await file;
      key = skin_key(new Uint8Array(await blob.arrayBuffer()), build);
      const kept = read(storage(), key);
      if (kept) return kept;
    } catch {
      key = null;
    }
    const parsed = await parse(file);
    if (key && is_keepable(parsed)) later(() => write(storage(), key, parsed));
    return parsed;
  };
}

export const parse_skin = make_skin_cache();
