// The playlist strip: a row of the page's own buttons inside the player's
// playlist window, drawn on the skin's bottom tile: Endless, the thumbs, the
// transport buttons, add files and NO NO. It gives up buttons in a fixed
// order when the window is narrow, and its states follow the playing song's
// thumb and Endless mode.

import { path_of_url } from '../back-end/bridge.js';
import { show_status } from '../top-bar/messages.js';
import { add_files } from './playlist-adding.js';
import { give_thumb, open_thumb_menu } from './playlist-thumbs.js';
import { fit_strip } from './strip-fit.js';
import { on_thumbs_changed, thumb_rating } from '../library/thumbs.js';

const STRIP_ID = 'vel-plctl';
const NONO_LIT_MS = 1000;
const NONO_MARGIN = 8;
const BOTTOM_TILE_SIZE = '25px 38px';

const THUMB = 'M1.5 6.5h2.5v7h-2.5z M5 13.5v-7l2.6-5c1.3 0 2 .9 1.6 2.3l-.7 2.2h3.3c.9 0 1.5.8 1.3 1.7l-1.2 4.8c-.2.6-.7 1-1.3 1z';
const ICONS = {
  prev: 'M2 2h2v10h-2z M12 2v10l-7-5z',
  play: 'M3.5 2v10l8-5z',
  pause: 'M3 2h3v10h-3z M8 2h3v10h-3z',
  stop: 'M3 3h8v8h-8z',
  next: 'M2 2v10l7-5z M10 2h2v10h-2z',
  eject: 'M7 2l5 6h-10z M2 10h10v2h-10z',
  thumb: THUMB,
};

// key, look, tooltip.
const BUTTONS = [
  ['endless', '∞', 'Endless mode - near the end of the playlist, songs that fit the playlist are added by themselves (click: on / off)'],
  ['tup', 'thumb', 'Thumbs up for the song that is playing - comes up a bit more often (click again to clear). Right-click a song in the library to thumb a whole artist.'],
  ['tmid', 'thumb', 'Mid thumb for the song that is playing - better than most, comes up a bit more often (click again to clear)'],
  ['tone', 'thumb', 'Thumb the song that is playing: up / mid / down (the strip is too narrow for the three buttons)'],
  ['tdn', 'thumb', 'Thumbs down for the song that is playing - stays in playlists, but Random / Like this / Endless never add it (click again to clear)'],
  ['prev', 'prev', 'Previous (Z)'],
  ['play', 'play', 'Play (X)'],
  ['pause', 'pause', 'Pause / resume (C, Space)'],
  ['stop', 'stop', 'Stop (V)'],
  ['next', 'next', 'Next (B)'],
  ['eject', 'eject', 'Add files (L)'],
  ['nono', 'NO NO', 'NO NO - one second backwards, stays in time: masks a word (N)'],
];

// The page the strip works for ({ webamp, library }), set when the page's
// controls are installed.
let page = null;
let pressed = null;
let fitted_room = -1;

function svg_icon(path) {
  const ns = 'http://www.w3.org/2000/svg';
  const svg = document.createElementNS(ns, 'svg');
  svg.setAttribute('viewBox', '0 0 14 14');
  svg.setAttribute('width', '14');
  svg.setAttribute('height', '14');
  const p = document.createElementNS(ns, 'path');
  p.setAttribute('d', path);
  svg.append(p);
  return svg;
}

function make_button([key, look, tip]) {
  const b = document.createElement('button');
  b.type = 'button';
  b.tabIndex = -1;
  b.className = `vel-pb pb-${key}${key === 'endless' ? ' vel-endless' : ''}`;
  b.dataset.k = key;
  b.title = tip;
  if (ICONS[look]) b.append(svg_icon(ICONS[look]));
  else b.textContent = look;
  return b;
}

function is_playing(webamp) {
  return webamp.store.getState().media.status === 'PLAYING';
}

// NO NO: the last second heard, backwards, while the song runs on underneath.
export function nono_button() {
  const webamp = page?.webamp;
  if (!webamp) return;
  if (!is_playing(webamp)) {
    show_status('NO NO works while a song is playing');
    return;
  }
  if (!webamp.media?.nono?.(1)) return;
  const button = document.querySelector(`#${STRIP_ID} .pb-nono`);
  if (!button) return;
  button.classList.add('on');
  setTimeout(() => button.classList.remove('on'), NONO_LIT_MS);
}

function toggle_endless() {
  page?.library?.toggle_endless?.();
}

function act(key, button) {
  const { webamp } = page;
  const status = webamp.store.getState().media.status;
  switch (key) {
    case 'prev': return webamp.previousTrack();
    case 'play': return status === 'PLAYING' ? webamp.seekToTime(0) : webamp.play();
    case 'pause':
      if (status === 'PLAYING') webamp.pause();
      else if (status === 'PAUSED') webamp.play();
      return undefined;
    case 'stop': return webamp.stop();
    case 'next': return webamp.nextTrack();
    case 'eject': return add_files(webamp);
    case 'nono': return nono_button();
    case 'endless': return toggle_endless();
    case 'tone': return open_thumb_menu(webamp, button);
    case 'tup': return give_thumb(webamp, 1, false, true);
    case 'tmid': return give_thumb(webamp, 0.5, false, true);
    case 'tdn': return give_thumb(webamp, -1, false, true);
    default: return undefined;
  }
}

function button_at(target) {
  return target instanceof Element ? target.closest(`#${STRIP_ID} [data-k]`) : null;
}

function create_strip(win) {
  const strip = document.createElement('div');
  strip.id = STRIP_ID;
  strip.className = 'row';
  strip.append(...BUTTONS.map(make_button));
  // Presses inside the strip are the strip's: the player sees neither the
  // press (which would focus and raise its window) nor the click.
  for (const type of ['pointerdown', 'mousedown', 'touchstart', 'click', 'dblclick']) {
    strip.addEventListener(type, (e) => {
      e.stopPropagation();
      if (type === 'mousedown') e.preventDefault();
    });
  }
  strip.addEventListener('mouseup', (e) => {
    const button = button_at(e.target);
    const was = pressed;
    pressed = null;
    if (e.button !== 0 || !button || button !== was || !page) return;
    act(button.dataset.k, button);
  });
  win.insertBefore(strip, win.querySelector(':scope > .playlist-bottom'));
  fitted_room = -1;
  return strip;
}

function outer_width(el, margin_of) {
  const cs = getComputedStyle(el);
  return el.offsetWidth + margin_of(cs);
}

// Shows every button, measures, then hides in the strip's order.
function fit(strip) {
  const cs = getComputedStyle(strip);
  const room = strip.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight);
  if (room === fitted_room) return;
  fitted_room = room;
  const buttons = new Map([...strip.querySelectorAll('[data-k]')].map((b) => [b.dataset.k, b]));
  for (const b of buttons.values()) b.classList.remove('fit-hide');
  strip.classList.remove('th-one');
  const margins = (s) => parseFloat(s.marginLeft) + parseFloat(s.marginRight);
  const widths = new Map();
  for (const [key, b] of buttons) {
    widths.set(key, key === 'nono' ? b.offsetWidth + NONO_MARGIN : outer_width(b, margins));
  }
  // The single thumb shows only in its own mode; it is as wide as a thumb.
  widths.set('tone', widths.get('tup'));
  const gap = parseFloat(cs.columnGap) || 0;
  const { hidden, one } = fit_strip([...buttons.keys()], (k) => widths.get(k), gap, room);
  strip.classList.toggle('th-one', one);
  for (const key of hidden) if (key !== 'tone' || one) buttons.get(key).classList.add('fit-hide');
}

// The skin's bottom tile of the playlist window, for the strip's background.
function copy_bottom_tile(win) {
  const bottom = win.querySelector('.playlist-bottom');
  const root = document.getElementById('webamp');
  if (!bottom || !root) return;
  const cs = getComputedStyle(bottom);
  const size = cs.backgroundSize === 'auto' ? BOTTOM_TILE_SIZE : cs.backgroundSize;
  if (root.style.getPropertyValue('--pl-btile') !== cs.backgroundImage) root.style.setProperty('--pl-btile', cs.backgroundImage);
  if (root.style.getPropertyValue('--pl-btile-size') !== size) root.style.setProperty('--pl-btile-size', size);
}

function current_rating(webamp) {
  const { playlist, tracks } = webamp.store.getState();
  const track = playlist.currentTrack == null ? null : tracks[playlist.currentTrack];
  if (!track) return 0;
  return thumb_rating(path_of_url(track.url) ?? '', track.artist ?? '');
}

function endless_on() {
  try {
    return localStorage.getItem('vel.keepGoing') === '1';
  } catch {
    return false;
  }
}

function show_states(strip, webamp) {
  const r = current_rating(webamp);
  const set = (key, on) => strip.querySelector(`.pb-${key}`)?.classList.toggle('on', on);
  set('endless', endless_on());
  set('tup', r >= 1);
  set('tmid', r > 0 && r < 1);
  set('tdn', r < 0);
  set('tone', r !== 0);
  const one = strip.querySelector('.pb-tone');
  one?.classList.toggle('dn', r < 0);
  one?.classList.toggle('mid', r > 0 && r < 1);
}

// Draws the strip when the playlist window has none, and refreshes its
// states and fit. Called every second and after window changes.
export function refresh_strip() {
  const webamp = page?.webamp;
  const win = document.querySelector('#webamp #playlist-window');
  if (!webamp || !win) return;
  const strip = win.querySelector(`:scope > #${STRIP_ID}`) ?? create_strip(win);
  copy_bottom_tile(win);
  show_states(strip, webamp);
  fit(strip);
}

// Ties the strip to the page. A press counts for a button only when it went
// down on that same button with the left button.
export function attach_strip(the_page) {
  page = the_page;
  addEventListener('mousedown', (e) => {
    pressed = e.button === 0 ? button_at(e.target) : null;
  }, true);
  on_thumbs_changed(() => refresh_strip());
}
