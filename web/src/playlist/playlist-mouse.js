// The mouse in the playlist: dragging over songs highlights a range (the
// player's own drag still moves songs that are already highlighted),
// dragging songs onto a saved playlist in the library adds them to it, a
// right-click opens the playlist menu, and a playlist left alone scrolls to
// keep the playing song in view.

import { page_box } from '../layout/page-box.js';
import { current_index } from './playlist.js';
import { follow_playback } from '../player/follow-playback.js';
import { in_playlist, playlist_focus } from './playlist-focus.js';
import { open_playlist_menu } from './playlist-menu.js';
import { create_row_finder } from './playlist-rows.js';
import { keep_visible, scroll_to_top } from './playlist-view.js';
import { append_to_saved, selected_entries } from './saved-playlists.js';

const SONGS = '#webamp #playlist-window .playlist-tracks';
const EXTEND_MS = 90;
const SWALLOW_MS = 50;
const CLICK_SLOP_PX = 3;
const DRAG_START_PX = 6;
const FOLLOW_MS = 2000;
const LEFT_ALONE_MS = 30000;
const SAVED_NODE = '[data-node^="pl:"]';
const DROP_CLASS = 'vel-drop';

function in_songs(target) {
  return target instanceof Element && !!target.closest(SONGS);
}

const plain_left = (e) => e.button === 0 && !e.shiftKey && !e.ctrlKey && !e.metaKey;

// Highlights the range from the first song to the one under the pointer
// while the button is held; while the pointer is above or below the list,
// the range grows every 90 ms, which scrolls the list. The click that the
// release makes is swallowed so that the player does not act on it.
function drag_range(webamp, rows, start, x0) {
  let y = 0;
  let last = start;
  const song_count = () => webamp.store.getState().playlist.trackOrder.length;
  function extend() {
    const index = rows.near(x0, y, song_count());
    if (index < 0 || index === last) return;
    last = index;
    webamp.store.dispatch({ type: 'SHIFT_CLICKED_TRACK', index });
    keep_visible(webamp, index);
  }
  function outside_list() {
    const songs = document.querySelector(SONGS);
    const box = songs && page_box(songs);
    return !!box && (y < box.top || y >= box.bottom);
  }
  const timer = setInterval(() => {
    if (outside_list()) extend();
  }, EXTEND_MS);
  const move = (e) => {
    y = e.clientY;
    extend();
  };
  const up = () => {
    clearInterval(timer);
    removeEventListener('mousemove', move, true);
    removeEventListener('mouseup', up, true);
    swallow_next_click();
  };
  addEventListener('mousemove', move, true);
  addEventListener('mouseup', up, true);
}

function swallow_next_click() {
  const swallow = (e) => {
    e.stopPropagation();
    e.preventDefault();
  };
  addEventListener('click', swallow, { capture: true, once: true });
  setTimeout(() => removeEventListener('click', swallow, true), SWALLOW_MS);
}

// A press on a song that was already highlighted is the player's (it moves
// the highlighted songs); a release near where it went down, with several
// highlighted, leaves only that song highlighted.
function narrow_on_release(webamp, index, down) {
  if (webamp.store.getState().playlist.selectedTracks.length <= 1) return;
  addEventListener('mouseup', (e) => {
    if (Math.abs(e.clientX - down.clientX) < CLICK_SLOP_PX && Math.abs(e.clientY - down.clientY) < CLICK_SLOP_PX) {
      webamp.store.dispatch({ type: 'CLICKED_TRACK', index });
    }
  }, { capture: true, once: true });
}

// Watches a press in the songs for a drag onto a saved playlist of the
// library's tree (after 6 px), which then gets the highlighted songs.
function watch_drop_on_saved(webamp, down) {
  let lit = null;
  const light = (node) => {
    if (node === lit) return;
    lit?.classList.remove(DROP_CLASS);
    lit = node;
    lit?.classList.add(DROP_CLASS);
  };
  const node_at = (e) => (e.target instanceof Element ? e.target.closest(SAVED_NODE) : null);
  const far = (e) => Math.abs(e.clientX - down.clientX) + Math.abs(e.clientY - down.clientY) > DRAG_START_PX;
  let dragging = false;
  const move = (e) => {
    dragging ||= far(e);
    if (dragging) light(node_at(e));
  };
  const up = (e) => {
    removeEventListener('mousemove', move, true);
    removeEventListener('mouseup', up, true);
    const node = dragging ? node_at(e) : null;
    light(null);
    if (node) append_to_saved(node.dataset.node.slice(3), selected_entries(webamp));
  };
  addEventListener('mousemove', move, true);
  addEventListener('mouseup', up, true);
}

// Installs the window's capture-phase mouse handlers; `ctx` is handed to
// the playlist menu.
export function install_playlist_mouse(ctx) {
  const { webamp } = ctx;
  const rows = create_row_finder();

  addEventListener('mousedown', (e) => {
    playlist_focus.focused = in_playlist(e.target);
    if (!(e.target instanceof Element) || !e.target.closest('#webamp #playlist-window')) return;
    playlist_focus.last_activity = Date.now();
    if (!in_songs(e.target)) return;
    playlist_focus.cursor = -1;
    if (e.button !== 0) return;
    watch_drop_on_saved(webamp, e);
    if (!plain_left(e)) return;
    const index = rows.at(e.clientX, e.clientY);
    if (index < 0) return;
    const { playlist } = webamp.store.getState();
    if (playlist.selectedTracks.includes(playlist.trackOrder[index])) {
      // The player moves the highlighted songs; the keys go on from this one.
      webamp.store.dispatch({ type: 'SET_LAST_SELECTED_INDEX', index });
      narrow_on_release(webamp, index, e);
      return;
    }
    e.stopPropagation();
    e.preventDefault();
    webamp.store.dispatch({ type: 'CLICKED_TRACK', index });
    drag_range(webamp, rows, index, e.clientX);
  }, true);

  addEventListener('contextmenu', (e) => {
    if (!in_songs(e.target)) return;
    const index = rows.at(e.clientX, e.clientY);
    if (index < 0) return;
    e.preventDefault();
    e.stopPropagation();
    open_playlist_menu(ctx, index, e.clientX, e.clientY);
  }, true);

  // The playing song stays the second row once the playlist is left alone.
  follow_playback(webamp.store, FOLLOW_MS, () => {
    if (Date.now() - playlist_focus.last_activity < LEFT_ALONE_MS) return;
    const index = current_index(webamp.store.getState().playlist);
    if (index >= 0) scroll_to_top(webamp, Math.max(0, index - 1));
  });
}
