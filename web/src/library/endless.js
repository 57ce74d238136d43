// Endless mode's tick: while a playlist plays towards its end, the library
// browser adds songs that fit its last ones, at most once every 30 s.

import { path_of_url } from '../back-end/bridge.js';
import { current_index, has_left } from '../playlist/playlist.js';

const RETRY_MS = 30000;
const MAX_FOLLOWING = 2;

// A tick function with its own memory of the last attempt.
export function make_endless_tick(now = () => Date.now()) {
  let last_attempt = -Infinity;
  return (page) => {
    const browser = page?.library;
    if (!browser?.keep_going || now() - last_attempt < RETRY_MS) return;
    const { playlist, tracks, media } = page.webamp.store.getState();
    const order = playlist.trackOrder;
    const i = current_index(playlist);
    if (!order.length || (i < 0 && !has_left(playlist)) || order.length - 1 - i > MAX_FOLLOWING) return;
    if (media.status !== 'PLAYING') return;
    last_attempt = now();
    browser.keep_going_add(order.map((id) => path_of_url(tracks[id]?.url ?? '')).filter(Boolean));
  };
}

export const endless_tick = make_endless_tick();
