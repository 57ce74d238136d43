// The library's search: folded texts, an exact pass over each row's search
// text, and a tolerant pass that forgives a typing error or two when the
// exact pass finds nothing.

import { file_name } from '../back-end/bridge.js';

// Quotes, dashes, brackets and the like that people type or leave out
// ("ac/dc" and "acdc", "guns n' roses") carry no meaning for a search.
const DROPPED = /['\u2019\u2018`"\u201c\u201d.,!?\-\u2013\u2014_()[\]&/:;+#*%~]/g;
const MARKS = /[\u0300-\u036f]/g;

export function search_fold(text) {
  return String(text ?? '').toLowerCase().normalize('NFD').replace(MARKS, '').replace(DROPPED, '');
}

// A row's text that the search looks in, built once per change of the row.
export function row_search_text(row) {
  return search_fold([row.a, row.t, row.al, row.g, file_name(row.p ?? '')].map((v) => v ?? '').join(' '));
}

const search_words = (text) => search_fold(text).split(/\s+/).filter(Boolean);

// Whether a word of n characters matches the start of token t with at most
// k edits (k = 2 from eight characters, else 1), exchanges of neighbours
// counting as one edit. Rows of the table stop as soon as all exceed k.
export function fuzzy_word_match(word, token) {
  const n = word.length;
  const k = n >= 8 ? 2 : 1;
  const m = Math.min(token.length, n + k);
  if (m + k < n) return false;
  let before = null;
  let prev = Array.from({ length: m + 1 }, (_, j) => j);
  for (let i = 1; i <= n; i++) {
    const row = new Array(m + 1);
    row[0] = i;
    let low = row[0];
    for (let j = 1; j <= m; j++) {
      const cost = word[i - 1] === token[j - 1] ? 0 : 1;
      let d = Math.min(prev[j] + 1, row[j - 1] + 1, prev[j - 1] + cost);
      if (i > 1 && j > 1 && word[i - 1] === token[j - 2] && word[i - 2] === token[j - 1]) {
        d = Math.min(d, before[j - 2] + 1);
      }
      row[j] = d;
      if (d < low) low = d;
    }
    if (low > k) return false;
    before = prev;
    prev = row;
  }
  for (let j = Math.max(0, n - k); j <= m; j++) if (prev[j] <= k) return true;
  return false;
}

// Tokens repeat across a library (artists, albums, common words), so each
// word's answer for a token is kept for the rest of the pass.
function tolerant_hit(words, memos, text) {
  let tokens = null;
  return words.every((w, i) => {
    if (text.includes(w)) return true;
    if (w.length < 4) return false;
    tokens ??= text.split(' ');
    const memo = memos[i];
    return tokens.some((t) => {
      if (!t) return false;
      let hit = memo.get(t);
      if (hit === undefined) {
        hit = fuzzy_word_match(w, t);
        memo.set(t, hit);
      }
      return hit;
    });
  });
}

// The rows of `rows` that the search text finds; `text_of(row)` is the
// row's search text. No words keeps every row.
export function search_rows(rows, search, text_of) {
  const words = search_words(search);
  if (!words.length) return rows;
  const exact = rows.filter((r) => {
    const text = text_of(r);
    return words.every((w) => text.includes(w));
  });
  if (exact.length) return exact;
  const memos = words.map(() => new Map());
  return rows.filter((r) => tolerant_hit(words, memos, text_of(r)));
}

const SEARCH_DELAY_MS = 180;

// The search box's keys and timing: changes apply 180 ms after the last one,
// Escape empties and applies at once, Enter and Down go to the list.
export function wire_search_box(input, { apply, enter, down }) {
  let timer = null;
  const now = () => {
    clearTimeout(timer);
    timer = null;
    apply(input.value);
  };
  input.addEventListener('input', () => {
    clearTimeout(timer);
    timer = setTimeout(now, SEARCH_DELAY_MS);
  });
  input.addEventListener('keydown', (e) => {
    e.stopPropagation();
    if (e.key === 'Escape') {
      e.preventDefault();
      input.value = '';
      now();
    } else if (e.key === 'Enter') {
      e.preventDefault();
      enter();
    } else if (e.key === 'ArrowDown') {
      if (down()) e.preventDefault();
    }
  });
}

// ---- smart views: saved filters over the library

const DAY = 86400;
const ORDERS = {
  random: { order: 'random' },
  added: { order: 'ad', desc: true },
  bpm: { order: 'b' },
  plays: { order: 'plays', desc: true },
  title: { order: 't' },
};

const folded_text = (v) => String(v ?? '').trim().toLowerCase();
const above_zero = (v) => (Number(v) > 0 ? Number(v) : 0);

// The test of a smart view: a row passes when every filled condition holds.
// `plays` maps a path to { n, last }; `now` is in Unix seconds.
export function smart_test(view, { plays, now }) {
  const tests = [];
  const genres = Array.isArray(view.genres) && view.genres.length ? new Set(view.genres) : null;
  const fragments = String(view.genre ?? '').toLowerCase().split(',').map((g) => g.trim()).filter(Boolean);
  if (genres) tests.push((r) => genres.has(folded_text(r.g)));
  else if (fragments.length) tests.push((r) => fragments.some((f) => String(r.g ?? '').toLowerCase().includes(f)));
  const artist = folded_text(view.artist);
  if (artist) tests.push((r) => String(r.a ?? '').toLowerCase().includes(artist));
  const folder = folded_text(view.folder);
  if (folder) tests.push((r) => String(r.p ?? '').toLowerCase().includes(folder));
  const bpm_min = above_zero(view.bpmMin);
  if (bpm_min) tests.push((r) => (Number(r.b) || 0) >= bpm_min);
  const bpm_max = above_zero(view.bpmMax);
  if (bpm_max) tests.push((r) => Number(r.b) > 0 && Number(r.b) <= bpm_max);
  const added = above_zero(view.addedDays);
  if (added) tests.push((r) => r.ad > now - added * DAY);
  const rested = above_zero(view.notPlayedDays);
  if (rested) tests.push((r) => !plays.has(r.p) || !(plays.get(r.p).last > now - rested * DAY));
  const words = String(view.text ?? '').toLowerCase().split(/\s+/).filter(Boolean);
  if (words.length) {
    tests.push((r) => {
      const text = `${r.a ?? ''} ${r.t ?? ''} ${r.al ?? ''}`.toLowerCase();
      return words.every((w) => text.includes(w));
    });
  }
  return (row) => tests.every((test) => test(row));
}

// The library browser's "s:" nodes, in the list's order.
export function smart_nodes(list, { plays, now }) {
  return (Array.isArray(list) ? list : []).filter((v) => v && typeof v === 'object' && v.id != null).map((view) => ({
    id: `s:${view.id}`,
    label: String(view.name ?? ''),
    test: smart_test(view, { plays, now }),
    ...ORDERS[view.order],
    limit: above_zero(view.limit) || undefined,
    smart: view,
  }));
}

// A number field's value: the decimal number its text begins with ("12abc"
// is 12), kept only when finite and above 0.
function number_field(text) {
  const n = Number.parseFloat(String(text ?? '').trim());
  return Number.isFinite(n) && n > 0 ? n : undefined;
}

export const SMART_ORDERS = ['random', 'artist', 'title', 'added', 'bpm', 'plays'];
const NUMBER_KEYS = ['bpmMin', 'bpmMax', 'addedDays', 'notPlayedDays', 'limit'];

// The record "Save" stores, built anew from the dialog's texts: `fields`
// holds name, artist, text, folder, the number keys' texts and order;
// `ticked` the folded genres in the order they were ticked. The older
// genre text is not carried over.
export function smart_record(id, fields, ticked) {
  const record = { id, name: String(fields.name ?? '').trim() || 'Smart view' };
  if (ticked.length) record.genres = [...ticked];
  for (const key of ['artist', 'text', 'folder']) {
    const value = String(fields[key] ?? '').trim();
    if (value) record[key] = value;
  }
  for (const key of NUMBER_KEYS) {
    const value = number_field(fields[key]);
    if (value !== undefined) record[key] = value;
  }
  record.order = SMART_ORDERS.includes(fields.order) ? fields.order : 'random';
  return record;
}

// Every genre of the listing with a non-empty folded value, labelled by the
// trimmed text of its first track, counted, in `compare` order of labels.
export function listing_genres(tracks, compare) {
  const genres = new Map();
  for (const row of tracks ?? []) {
    const genre = folded_text(row.g);
    if (!genre) continue;
    const entry = genres.get(genre);
    if (entry) entry.count++;
    else genres.set(genre, { genre, label: String(row.g).trim(), count: 1 });
  }
  return [...genres.values()].sort((a, b) => compare(a.label, b.label));
}

// The genres ticked when a view opens: its list, or, for the older form,
// every listed genre containing one of its comma-separated parts.
export function ticked_at_opening(view, genres) {
  if (Array.isArray(view.genres) && view.genres.length) return [...view.genres];
  const fragments = String(view.genre ?? '').toLowerCase().split(',').map((g) => g.trim()).filter(Boolean);
  return genres.filter((g) => fragments.some((f) => g.genre.includes(f))).map((g) => g.genre);
}

const SUMMARY_LABELS = 8;

export function ticked_summary(ticked, genres) {
  if (!ticked.length) return 'No genres ticked - every genre is included.';
  const on = new Set(ticked);
  const labels = genres.filter((g) => on.has(g.genre)).map((g) => g.label);
  const listed = new Set(genres.map((g) => g.genre));
  labels.push(...ticked.filter((g) => !listed.has(g)));
  return `${ticked.length} ticked: ${labels.slice(0, SUMMARY_LABELS).join(', ')}${labels.length > SUMMARY_LABELS ? ', ...' : ''}`;
}
