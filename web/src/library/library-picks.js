// What the player adds by itself from the library: Like this (songs that
// fit chosen songs), Endless mode's add near the end of the playlist, and
// Random from the view shown. All leave out songs already in the playlist,
// songs played within the skip time and songs the thumbs keep out.
//
// `lib` is the library browser: its listing, play counts, host, candidate
// pool (`sim_pool()`), view and search.

import { file_name } from '../back-end/bridge.js';
import { pick_similar, sim_track } from './similarity.js';
import { may_add_automatically, weighted_pick } from './thumbs.js';

export const RANDOM_COUNTS = [10, 20, 50];
const DEFAULT_COUNT = 20;
const MAX_SEEDS = 20;
const ENDLESS_COUNT = 10;
const ENDLESS_SEEDS = 8;
const LOADING = 'Library is still loading';

const lower = (path) => String(path ?? '').toLowerCase();

function stored(key) {
  try {
    return globalThis.localStorage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function store(key, value) {
  try {
    globalThis.localStorage?.setItem(key, value);
  } catch {
    // The choice holds for this page only.
  }
}

export function read_rnd_n() {
  const n = Number(stored('vel.rndN'));
  return RANDOM_COUNTS.includes(n) ? n : DEFAULT_COUNT;
}

export const read_keep_going = () => stored('vel.keepGoing') === '1';

// The test a song must pass to be added by the player: not in the playlist,
// not played since the skip time began, not kept out by its thumbs; and the
// pool's paths that fail it, worked out at the first need.
function addable(lib) {
  const in_playlist = new Set(lib.host.playlist_paths().map(lower));
  const hours = Number(lib.host.rnd_hours()) || 0;
  const cut_off = hours > 0 ? Date.now() / 1000 - hours * 3600 : Infinity;
  const test = (row) => {
    const last = lib.plays.get(row.p)?.last ?? 0;
    return !in_playlist.has(lower(row.p)) && last < cut_off && may_add_automatically(row.p, row.a, last);
  };
  let excluded = null;
  const pool_excluded = () => {
    if (!excluded) {
      excluded = new Set();
      for (const c of lib.sim_pool()) if (!test(c.r)) excluded.add(c.path);
    }
    return excluded;
  };
  return { test, in_playlist, pool_excluded };
}

// The listing's tracks by lower-cased path, made once per list of tracks.
const indexes = new WeakMap();
function track_index(tracks) {
  let index = indexes.get(tracks);
  if (!index) {
    index = new Map();
    for (const row of tracks) {
      const key = lower(row.p);
      if (!index.has(key)) index.set(key, row);
    }
    indexes.set(tracks, index);
  }
  return index;
}

const seed_label = (rows) => (rows.length === 1 ? `"${rows[0].t || file_name(rows[0].p ?? '')}"` : `${rows.length} songs`);

// Adds songs of the library that fit `seed_rows`; outside Endless mode the
// seeds not yet in the playlist go first. Answers the number picked.
export function like_this(lib, seed_rows, count = lib.rnd_n, endless = false, random = Math.random) {
  if (!lib.listing) {
    lib.host.status(LOADING);
    return 0;
  }
  return like_this_within(lib, addable(lib), seed_rows, count, endless, random).added;
}

// Like this under the rules of `addable`, which several tries share. A try
// that adds nothing says why unless `quiet`; answers the number picked and,
// when none, the reason.
function like_this_within(lib, rules, seed_rows, count, endless, random, quiet = false) {
  const { host } = lib;
  const { in_playlist, pool_excluded } = rules;
  const seeds = seed_rows.map(sim_track);
  const { picks, about } = pick_similar(seeds, lib.sim_pool(), count, pool_excluded(), random);
  const label = seed_label(seed_rows);
  const to_add = endless ? [] : seed_rows.filter((r) => !in_playlist.has(lower(r.p))).slice(0, MAX_SEEDS);
  const was_empty = in_playlist.size === 0;
  if (!picks.length) {
    if (to_add.length) host.enqueue(to_add, was_empty);
    const reason = nothing_added(lib, rules, seed_rows, endless);
    if (!quiet) host.status(reason.text);
    return { added: 0, reason };
  }
  host.enqueue([...to_add, ...picks.map((p) => p.r)], was_empty);
  host.status(`${endless ? 'Endless: added ' : 'Added '}${to_add.length ? `${label} + ` : ''}${picks.length} like ${label}`
    + `${about ? ` (${about})` : ''}${!endless && picks.length < count ? " - that's all that fit" : ''}`);
  return { added: picks.length, reason: null };
}

// Why a try added nothing, in the user's words, and whether any other seeds
// could do better: when no song of the library is left to add, none can.
function nothing_added(lib, { in_playlist, pool_excluded }, seed_rows, endless) {
  const lead = endless ? 'Endless: nothing more' : 'Nothing';
  const seeds = new Set(seed_rows.map((r) => lower(r.p)));
  const others = lib.sim_pool().filter((c) => !seeds.has(lower(c.path)));
  if (others.every((c) => in_playlist.has(lower(c.path)))) {
    return { text: `${lead} to add - every song in the library is already in the playlist`, final: true };
  }
  const excluded = pool_excluded();
  if (others.every((c) => excluded.has(c.path))) {
    const hours = Number(lib.host.rnd_hours()) || 0;
    const played = hours > 0 ? `played in the last ${hours}h or ` : '';
    return { text: `${lead} to add - the songs not in the playlist were ${played}kept out by their thumbs`, final: true };
  }
  const tagged = seed_rows.some((r) => String(r.g ?? '').trim() || Number(r.b) > 30);
  const label = seed_label(seed_rows);
  return {
    text: `${lead} in the library fits ${label} closely enough${tagged ? '' : ' - it needs a genre or BPM tag to compare'}`,
    final: false,
  };
}

export function like_path(lib, path) {
  if (!lib.listing) {
    lib.host.status(LOADING);
    return 0;
  }
  const row = track_index(lib.listing.tracks ?? []).get(lower(path));
  if (!row) {
    lib.host.status("That song is not in the library, so there's nothing to compare it with");
    return 0;
  }
  return like_this(lib, [row]);
}

// The seed sets Endless mode tries, in order: the last eight songs
// together, the last two, then one at a time from the second-to-last
// backwards and the last at the end, each song alone once.
export function endless_seed_sets(rows) {
  const last = rows.slice(-ENDLESS_SEEDS);
  const pair = rows.slice(-2);
  const sets = rows.length > 2 ? [last, pair] : [pair];
  const tried = new Set(pair.length === 1 ? [lower(pair[0].p)] : []);
  for (const row of [...last.slice(0, -1).reverse(), last.at(-1)]) {
    const key = lower(row.p);
    if (tried.has(key)) continue;
    tried.add(key);
    sets.push([row]);
  }
  return sets;
}

// Endless mode's add for the playlist's paths: the seed sets in turn until
// one adds songs. When none does, one status says why, not one per try.
export function keep_going_add(lib, paths, random = Math.random) {
  if (!lib.listing) return 0;
  const tracks = track_index(lib.listing.tracks ?? []);
  const rows = paths.map((p) => tracks.get(lower(p))).filter(Boolean);
  if (!rows.length) {
    lib.host.status("Endless: the playlist's songs aren't in the library (folders switched off in Dravik?), so there's nothing to compare them with");
    return 0;
  }
  // The playlist and the plays stand still between the tries: one test serves all.
  const rules = addable(lib);
  let reason = null;
  for (const seeds of endless_seed_sets(rows)) {
    const tried = like_this_within(lib, rules, seeds, ENDLESS_COUNT, true, random, true);
    if (tried.added) return tried.added;
    reason = tried.reason;
    if (reason.final) break;
  }
  lib.host.status(reason.text);
  return 0;
}

// Weighted random songs from the view as shown (its test, the search, its
// order and limit).
export function random_n(lib, count, label) {
  const { host } = lib;
  if (!lib.listing) {
    host.status(LOADING);
    return 0;
  }
  const { test, in_playlist } = addable(lib);
  const candidates = lib.view.filter(test);
  if (!candidates.length) {
    host.status(`No songs left to pick${label} - try a shorter skip time`);
    return 0;
  }
  const picked = weighted_pick(candidates, count, (r) => r.p, (r) => r.a);
  host.enqueue(picked, in_playlist.size === 0);
  host.status(`Added ${picked.length} random songs${label}${picked.length < count ? " (that's all that were left)" : ''}`);
  return picked.length;
}

// " from <view>" and ' matching "<search>"', as far as they narrow.
export function random_label(view_label, is_all, search) {
  const text = String(search ?? '');
  return `${is_all ? '' : ` from ${view_label}`}${text.trim() ? ` matching "${text}"` : ''}`;
}
