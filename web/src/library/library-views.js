// The library browser's views as plain data: the tree's nodes built from the
// listing in one pass, the re-filter (test, search, sort, limit), the status
// text and the A-Z letters. No page here, so the rules are tested alone.

import { fold_genre, group_families } from './similarity.js';
import { search_fold, search_rows, smart_nodes } from './smart-views.js';

const DAY = 86400;
const MOST_PLAYED_LIMIT = 200;
// Views counted to hold up to this many rows are sorted when shown; others
// come from the kept orders of all rows.
const SORT_DIRECTLY = 2000;

export const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base', ignorePunctuation: true });

export const fold_path = (path) => String(path ?? '').replaceAll('/', '\\').toLowerCase();
const fold_artist = (artist) => String(artist ?? '').trim().toLowerCase();

const BPM_BANDS = [
  ['under 90', 1, 90], ['90 - 110', 90, 110], ['110 - 120', 110, 120], ['120 - 128', 120, 128],
  ['128 - 135', 128, 135], ['135 - 150', 135, 150], ['150 +', 150, 999],
];

const THUMB_NODES = [
  ['t:up', 'Thumbs up', (r) => r >= 1, 'a'],
  ['t:upmid', 'Thumbs up + mid', (r) => r > 0, 'a'],
  ['t:mid', 'Mid thumb', (r) => r > 0 && r < 1, 'a'],
  ['t:down', 'Thumbs down', (r) => r < 0, 'a'],
  ['t:none', 'No thumb yet', (r) => r === 0, undefined],
];

// The rows every view works on: all tracks, or only those the DJ program's
// folder switches leave on.
export function base_rows(listing, only_dv) {
  const tracks = Array.isArray(listing?.tracks) ? listing.tracks : [];
  return only_dv ? tracks.filter((r) => !r.h) : tracks;
}

// Play counts by path from the `plays` answer's [path, count, last] arrays.
export function play_counts(answer) {
  const counts = new Map();
  for (const item of Array.isArray(answer) ? answer : []) {
    if (Array.isArray(item) && typeof item[0] === 'string') counts.set(item[0], { n: Number(item[1]) || 0, last: Number(item[2]) || 0 });
  }
  return counts;
}

// The tree's nodes, in building order. `lists` maps a saved playlist's name
// to its set of folded paths; `rating(path, artist)` is the thumb rating.
export function build_views({ rows, listing, plays, lists = new Map(), now, rating, smart = [] }) {
  const genre_counts = new Map();
  const artists = new Map();
  // Each row's folded genre and artist, worked out once here: the views'
  // tests then look them up rather than fold every row at every click.
  const genre_of = new Map();
  const artist_of = new Map();
  for (const row of rows) {
    const genre = fold_genre(row.g);
    genre_of.set(row, genre);
    const g = genre_counts.get(genre);
    if (g) g[1]++;
    else genre_counts.set(genre, [String(row.g ?? ''), 1]);
    const artist = fold_artist(row.a);
    artist_of.set(row, artist);
    const a = artists.get(artist);
    if (a) a.count++;
    else artists.set(artist, { key: artist, label: String(row.a ?? '').trim(), count: 1 });
  }

  const nodes = [
    { id: 'all', label: 'All Tracks', test: () => true },
    { id: 'recent', label: 'Recently Added', test: (r) => r.ad > now - 30 * DAY, order: 'ad', desc: true },
    { id: 'never', label: 'Never Played', test: (r) => !plays.has(r.p) },
    { id: 'stale', label: 'Not Played in 90 Days', test: (r) => !(plays.get(r.p)?.last >= now - 90 * DAY) },
    { id: 'most', label: 'Most Played', test: (r) => plays.has(r.p), order: 'plays', desc: true, limit: MOST_PLAYED_LIMIT },
  ];
  const otf = String(listing?.otf ?? '').toLowerCase();
  if (otf) nodes.push({ id: 'otf', label: 'On The Fly', test: (r) => String(r.p).toLowerCase().startsWith(otf), order: 'ad', desc: true });

  for (const family of group_families([...genre_counts.values()])) {
    const members = new Set(family.genres.map((g) => g.genre));
    nodes.push({ id: `gf:${family.name}`, label: family.name, count: family.count, test: (r) => members.has(genre_of.get(r) ?? fold_genre(r.g)) });
    if (family.genres.length < 2) continue;
    for (const g of family.genres) {
      nodes.push({ id: `g:${g.genre}`, label: g.label, count: g.count, fam: family.name, test: (r) => (genre_of.get(r) ?? fold_genre(r.g)) === g.genre });
    }
  }

  const sorted_artists = [...artists.values()].sort((x, y) =>
    (x.key === '') - (y.key === '') || collator.compare(x.label, y.label));
  for (const a of sorted_artists) {
    nodes.push({ id: `ar:${a.key}`, label: a.label || '(no artist)', count: a.count, order: 'al', test: (r) => (artist_of.get(r) ?? fold_artist(r.a)) === a.key });
  }

  for (const [id, label, pass, order] of THUMB_NODES) {
    nodes.push({ id, label, order, test: (r) => pass(rating(r.p, r.a)) });
  }

  for (const name of [...lists.keys()].sort(collator.compare)) {
    const set = lists.get(name);
    nodes.push({ id: `pl:${name}`, label: name, count: set.size, test: (r) => set.has(fold_path(r.p)) });
  }

  for (const [label, low, high] of BPM_BANDS) {
    nodes.push({ id: `b:${label}`, label, order: 'b', test: (r) => r.b >= low && r.b < high });
  }
  nodes.push(...smart_nodes(smart, { plays, now }));
  return nodes;
}

// The tree group a node id belongs to.
export function group_of(id) {
  const colon = id.indexOf(':');
  if (colon < 0) return 'lib';
  return { gf: 'genres', g: 'genres', ar: 'artists', t: 'thumbs', pl: 'lists', b: 'bpm', s: 'smart' }[id.slice(0, colon)] ?? 'lib';
}

function value_of(row, key, plays) {
  if (key === 'plays') return plays.get(row.p)?.n ?? 0;
  if (key === 'y') return row.y || 0;
  return row[key];
}

// A value that sorts after every present one in both directions: an empty
// artist, no year, no BPM.
function missing(key, v) {
  if (key === 'a') return !String(v ?? '').trim();
  if (key === 'y') return !v;
  if (key === 'b') return !(Number(v) > 0);
  return false;
}

// Each distinct text's place in collator order: sorting then compares
// numbers, and the collator runs over the distinct texts only (a library
// has far fewer artists, albums and genres than songs).
function collator_ranks(values) {
  const distinct = [...new Set(values)].sort(collator.compare);
  const ranks = new Map();
  let rank = 0;
  distinct.forEach((v, i) => {
    if (i > 0 && collator.compare(distinct[i - 1], v) !== 0) rank++;
    ranks.set(v, rank);
  });
  return ranks;
}

const text = (v) => String(v ?? '');

// The ranks of every text of a field over all of a listing's rows, made at
// the first sort by that field and kept: a click on a view of a large
// library then sorts by numbers without running the collator again.
export function make_rank_cache(rows) {
  const made = new Map();
  return (key) => {
    let ranks = made.get(key);
    if (!ranks) {
      ranks = collator_ranks(rows.map((r) => text(r[key])));
      made.set(key, ranks);
    }
    return ranks;
  };
}

// `rank_of(key)`, when given, answers the ranks of a field's texts; ranks
// that lack one of the texts sorted are made afresh.
export function sort_rows(rows, key, desc, plays, rank_of = null) {
  if (key === 'random') {
    const out = rows.slice();
    for (let i = out.length - 1; i > 0; i--) {
      const j = Math.floor(Math.random() * (i + 1));
      [out[i], out[j]] = [out[j], out[i]];
    }
    return out;
  }
  const values = rows.map((row) => value_of(row, key, plays));
  const numeric = values.every((v) => v == null || typeof v === 'number');
  const ranks_of = (field, texts) => {
    const kept = rank_of?.(field);
    return kept && texts.every((t) => kept.has(t)) ? kept : collator_ranks(texts);
  };
  const ranks = numeric ? null : ranks_of(key, values.map(text));
  const artist_ranks = key === 'a' && ranks ? ranks : ranks_of('a', rows.map((r) => text(r.a)));
  const title_ranks = key === 't' && ranks ? ranks : ranks_of('t', rows.map((r) => text(r.t)));
  const keyed = rows.map((row, i) => {
    const v = values[i];
    return {
      row,
      gone: missing(key, v),
      v: numeric ? Number(v) || 0 : ranks.get(text(v)),
      artist: artist_ranks.get(text(row.a)),
      title: title_ranks.get(text(row.t)),
    };
  });
  keyed.sort((x, y) => {
    if (x.gone !== y.gone) return x.gone ? 1 : -1;
    let c = x.gone ? 0 : x.v - y.v;
    if (desc) c = -c;
    return c || x.artist - y.artist || x.title - y.title;
  });
  return keyed.map((k) => k.row);
}

// The sort a node shows under: the user's column sort while the user sorted,
// else the node's own order, else the column sort.
function sort_for(node, column) {
  if (column.user || !node.order) return { key: column.key, desc: column.desc };
  return { key: node.order, desc: !!node.desc };
}

// The view of `node`: its rows, searched, sorted and cut to its limit.
// `sorted(key, desc)`, when given, answers all the rows already in that
// order: a view not known to be small is taken from it (the sort is stable,
// and the test and the search keep order and pick the same rows in any
// order, so this is the view sorting would give).
export function refilter({ node, rows, search, text_of, column, plays, sorted = null }) {
  const { key, desc } = sort_for(node, column);
  const small = node.count != null && node.count <= SORT_DIRECTLY;
  const ordered = sorted && key !== 'random' && !small
    ? search_rows(sorted(key, desc).filter(node.test), search, text_of)
    : sort_rows(search_rows(rows.filter(node.test), search, text_of), key, desc, plays);
  return { rows: node.limit > 0 ? ordered.slice(0, node.limit) : ordered, key, desc };
}

function clock_text(seconds) {
  const s = Math.floor(seconds);
  const h = Math.floor(s / 3600);
  const mm = Math.floor((s % 3600) / 60);
  const ss = String(s % 60).padStart(2, '0');
  return h > 0 ? `${h}:${String(mm).padStart(2, '0')}:${ss}` : `${mm}:${ss}`;
}

const seconds_of = (row) => (Number.isFinite(row.d) && row.d > 0 ? row.d : 0);

// "<n> selected of <m>" or "<m> tracks", with the selection's (or the
// view's) total time when there is one.
export function status_text(view, selected) {
  const chosen = selected.length ? selected : view;
  const total = chosen.reduce((sum, row) => sum + seconds_of(row), 0);
  const head = selected.length ? `${selected.length} selected of ${view.length}` : `${view.length} tracks`;
  return total > 0 ? `${head}  [${clock_text(total)}]` : head;
}

export const LETTERS = ['#', ...'ABCDEFGHIJKLMNOPQRSTUVWXYZ'];
export const LETTER_KEYS = new Set(['a', 't', 'al', 'g']);

export function letter_of(row, key) {
  const v = LETTER_KEYS.has(key) ? row[key] : row.a;
  const c = search_fold(String(v ?? '').trim()).charAt(0).toUpperCase();
  return c >= 'A' && c <= 'Z' ? c : '#';
}

// The warning for songs of Dravik's library whose files are gone, when their
// number differs from the one last reported; null otherwise.
export function dead_notice(dead, reported) {
  if (!(dead > 0) || dead === reported) return null;
  return `${dead} song${dead === 1 ? '' : 's'} in Dravik's library ${dead === 1 ? 'has' : 'have'} no file any more `
    + '(deleted, moved or on an unplugged drive) - hidden here. Rescan in Dravik to tidy its library.';
}

// The position the A-Z bar jumps to for `letter`, or -1.
export function letter_position(view, key, letter, descending) {
  const letters = view.map((row) => letter_of(row, key));
  const exact = letters.indexOf(letter);
  if (exact >= 0 || letter === '#') return exact;
  return letters.findIndex((l) => l !== '#' && (descending ? l < letter : l > letter));
}
