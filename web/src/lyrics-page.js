// The pop-out lyrics window's page entry: the same panel as the main page's,
// filling the window. Only the main page knows what plays, so this page
// follows its hand-over and sends settings, addresses, notices and the
// library scan back to it.

import './lyrics/lyrics.css';
import { emit, listen } from './back-end/bridge.js';
import { LyricsPanel } from './lyrics/lyrics.js';
import { refuse_drops } from './start/refuse-drops.js';

refuse_drops();

let now = null;
// The panel follows the main page's hand-overs: they come while a song
// plays and after each change of the player.
const followers = [];
let settings = { on: true, viz: false, auto: false, site: '' };
const send = (event, payload) => Promise.resolve(emit(event, payload)).catch(() => {});

const host = {
  now: () => now,
  notice: (text) => send('lyr-notice', text),
  open_url: (url) => send('lyr-open', url),
  get: () => settings,
  set(change) {
    const { on: _on, ...keys } = change;
    settings = { ...settings, ...keys, on: true };
    send('lyr-set', keys);
  },
  follow: (fn) => followers.push(fn),
  fill: true,
  no_visuals: true,
};

Promise.resolve(listen('lyr-now', (hand_over) => {
  now = hand_over?.now ?? null;
  settings = { ...(hand_over?.set ?? {}), on: true };
  for (const fn of followers) fn();
})).catch(() => {});

LyricsPanel(host).open(true);
