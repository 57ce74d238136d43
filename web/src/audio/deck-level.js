// Automatic levelling as the decks hear it: a deck's level gain takes the
// level store's gain for its song, the cached one at once, else 1 and then a
// short ramp once the song has been analysed. The page's one level store is
// kept here, shared by the engine and the page's own calls.

import { browser_level_env, make_level_store } from './levels.js';
import { ignore } from './quietly.js';

const RAMP_SECONDS = 1.5;

let page_levels = null;

export function levels_of_page() {
  page_levels ??= make_level_store(browser_level_env());
  return page_levels;
}

// Turns automatic levelling on or off and re-applies the level of every deck
// that holds a song.
export function set_auto_level(on, levels = levels_of_page()) {
  levels.set_auto(on);
}

// Analyses a song ahead of time so its gain is cached when it starts.
export function prepare_level(url, levels = levels_of_page()) {
  if (!levels.auto || !url) return;
  levels.analyse(url).catch(ignore);
}

export function apply_level(deck, url, levels, ctx) {
  const p = deck.level.gain;
  p.cancelScheduledValues(0);
  if (!levels.auto) {
    p.value = 1;
    return;
  }
  const cached = levels.cached(url);
  p.value = cached ?? 1;
  if (cached !== undefined) return;
  levels.analyse(url).then((gain) => {
    if (!levels.auto || deck.url !== url) return;
    const now = ctx.currentTime;
    p.cancelScheduledValues(0);
    p.setValueAtTime(p.value, now);
    p.linearRampToValueAtTime(gain, now + RAMP_SECONDS);
  }, ignore);
}

export function reapply_levels(decks, levels, ctx) {
  for (const deck of decks) if (deck.url) apply_level(deck, deck.url, levels, ctx);
}
