// Thumbs: the user's ratings of songs and of whole artists (1 up, 0.5 mid,
// -1 down). They never take a song out of a playlist; they steer what the
// player adds by itself: thumbed-down songs are never added automatically,
// favourites come up more often and then rest for a few hours after a play.
// Kept in local storage under "vel.rates" as { s: {song key: rating},
// a: {artist key: rating} }, where a song key is the folded path.

const STORE_KEY = 'vel.rates';
const REST_KEY = 'vel.coolH';
const DEFAULT_REST_HOURS = 3;

// The key of a song: its path with every "/" as "\" and lower-cased, so that
// paths that differ only in slashes or letter case share one rating.
function song_key(path) {
  return String(path ?? '').replaceAll('/', '\\').toLowerCase();
}

function artist_key(artist) {
  return String(artist ?? '').trim().toLowerCase();
}

function browser_storage() {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

// A stored object counts only when it parses and has both maps.
function read_store(storage) {
  try {
    const value = JSON.parse(storage?.getItem(STORE_KEY) ?? '');
    const is_map = (m) => m !== null && typeof m === 'object' && !Array.isArray(m);
    if (is_map(value) && is_map(value.s) && is_map(value.a)) return { s: value.s, a: value.a };
  } catch {
    // Unreadable ratings start an empty store; the next change overwrites them.
  }
  return { s: {}, a: {} };
}

// A ratings store. `storage` is a local-storage object (or null), `now` the
// clock in milliseconds and `random` a uniform source in [0, 1).
export function make_thumbs({ storage = browser_storage(), now = () => Date.now(), random = Math.random } = {}) {
  const rates = read_store(storage);
  const listeners = [];

  const own = (map, key) => (Object.hasOwn(map, key) ? Number(map[key]) || 0 : 0);
  const song_thumb = (path) => own(rates.s, song_key(path));
  const artist_thumb = (artist) => own(rates.a, artist_key(artist));

  // A song's own rating wins over its artist's, whichever way either points.
  function thumb_rating(path, artist) {
    return song_thumb(path) || artist_thumb(artist);
  }

  function changed() {
    try {
      storage?.setItem(STORE_KEY, JSON.stringify(rates));
    } catch {
      // Storage that cannot be written keeps the change for this page only.
    }
    for (const listener of listeners) {
      try {
        listener();
      } catch {
        // One failing listener does not keep the others from hearing.
      }
    }
  }

  function set(map, key, rating) {
    if (!key) return;
    const value = Number(rating) || 0;
    if (value) map[key] = value;
    else delete map[key];
    changed();
  }

  function rest_hours() {
    let hours = NaN;
    try {
      hours = Number(storage?.getItem(REST_KEY));
    } catch {
      // No readable setting means the default.
    }
    return hours > 0 ? hours : DEFAULT_REST_HOURS;
  }

  // Thumbed-down songs never; favourites not while they rest after a play
  // (`last_play` in Unix seconds, 0 for never); unrated songs always.
  function may_add_automatically(path, artist, last_play) {
    const r = thumb_rating(path, artist);
    if (r < 0) return false;
    if (r > 0 && last_play > 0 && now() / 1000 - last_play < rest_hours() * 3600) return false;
    return true;
  }

  function thumb_weight(path, artist) {
    const r = thumb_rating(path, artist);
    return r >= 1 ? 2 : r > 0 ? 1.5 : 1;
  }

  // Draws up to `count` items without putting them back, each draw choosing
  // an item with a chance proportional to its weight; in the order drawn.
  function weighted_pick(items, count, path_of = (x) => x.p, artist_of = (x) => x.a) {
    const pool = items.map((item) => ({ item, w: thumb_weight(path_of(item), artist_of(item)) }));
    let total = pool.reduce((sum, p) => sum + p.w, 0);
    const out = [];
    while (out.length < count && pool.length) {
      let x = random() * total;
      let i = 0;
      while (i < pool.length - 1 && x >= pool[i].w) {
        x -= pool[i].w;
        i++;
      }
      out.push(pool[i].item);
      total -= pool[i].w;
      pool[i] = pool[pool.length - 1];
      pool.pop();
    }
    return out;
  }

  function thumb_mark(path, artist) {
    const r = thumb_rating(path, artist);
    return r >= 1 ? 'up' : r > 0 ? 'mid' : r < 0 ? 'down' : '';
  }

  return {
    thumb_rating,
    song_thumb,
    artist_thumb,
    set_song_thumb: (path, rating) => set(rates.s, song_key(path), rating),
    set_artist_thumb: (artist, rating) => set(rates.a, artist_key(artist), rating),
    on_thumbs_changed: (listener) => { listeners.push(listener); },
    may_add_automatically,
    thumb_weight,
    weighted_pick,
    thumb_mark,
  };
}

// The page's store, read from local storage at its first use.
let page_thumbs = null;
const thumbs = () => (page_thumbs ??= make_thumbs());

export const thumb_rating = (path, artist) => thumbs().thumb_rating(path, artist);
export const song_thumb = (path) => thumbs().song_thumb(path);
export const artist_thumb = (artist) => thumbs().artist_thumb(artist);
export const set_song_thumb = (path, rating) => thumbs().set_song_thumb(path, rating);
export const set_artist_thumb = (artist, rating) => thumbs().set_artist_thumb(artist, rating);
export const on_thumbs_changed = (listener) => thumbs().on_thumbs_changed(listener);
export const may_add_automatically = (path, artist, last_play) => thumbs().may_add_automatically(path, artist, last_play);
export const weighted_pick = (items, count, path_of, artist_of) => thumbs().weighted_pick(items, count, path_of, artist_of);
export const thumb_mark = (path, artist) => thumbs().thumb_mark(path, artist);
