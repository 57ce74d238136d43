// The library's search: folded texts, an exact pass over each row's search
// text, and a tolerant pass that forgives a typing error or two when the
// exact pass finds nothing.

import { file_name } from './bridge.js';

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

export const search_words = (text) => search_fold(text).split(/\s+/).filter(Boolean);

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
