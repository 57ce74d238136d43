// The page's keys, read in the capture phase before the player's own hot
// keys: the playlist keys (Delete, Alt+Up/Down, and while the playlist has
// the focus Ctrl+S, the arrows, Home, End and Enter), the player keys of the
// main page and S for shuffling the songs to come. A key handled here does
// not reach the player; the player keeps the keys this leaves alone. Keys
// pressed in the visuals window are the visuals' own (visuals-window.js).

import { current_index, gone_slot, has_left } from '../playlist/playlist.js';
import { add_files, select_index } from '../playlist/playlist-adding.js';
import { move_selected, remove_selected, shuffle_rest } from '../playlist/playlist-editing.js';
import { dialog_open, element_of, in_dialog, is_text_target, playlist_focus } from '../playlist/playlist-focus.js';
import { keep_visible } from '../playlist/playlist-view.js';
import { visuals_on_screen } from '../layout/page-layout.js';
import { save_playlist_dialog } from '../playlist/saved-playlists.js';
import { visuals_window_key } from '../visuals/visuals-window.js';

const SEEK_STEP = 5;
const VOLUME_STEP = 2;
const SONGS_STEP = 10;
const SEARCH_FOCUS_MS = 30;

// The number pad by its physical key, else the character in lower case,
// else the key's name.
export function key_name(e) {
  if (e.code?.startsWith('Numpad')) return e.code;
  return e.key.length === 1 ? e.key.toLowerCase() : e.key;
}

// The index `n` songs from the current one, limited to the list; from the
// place of a current song that left the list, counted as the next-song step
// counts. -1 for an empty list.
export function songs_away(playlist, n) {
  const count = playlist.trackOrder.length;
  if (!count) return -1;
  let target;
  if (has_left(playlist)) {
    const place = gone_slot(playlist);
    target = n > 0 ? place + n - 1 : place + n;
  } else {
    target = current_index(playlist) + n;
  }
  return Math.min(Math.max(target, 0), count - 1);
}

const limit = (v, lo, hi) => Math.min(Math.max(v, lo), hi);

// The player keys: action and whether held-key repeats are ignored.
export function player_key_table(ctx) {
  const { webamp } = ctx;
  const state = () => webamp.store.getState();
  const status = () => state().media.status;
  const playing = () => status() === 'PLAYING';
  const play_or_restart = () => (playing() ? webamp.seekToTime(0) : webamp.play());
  const pause_or_resume = () => {
    if (status() === 'PLAYING') webamp.pause();
    else if (status() === 'PAUSED') webamp.play();
  };
  const seek = (d) => () => {
    const s = state();
    const track = s.tracks[s.playlist.currentTrack];
    const duration = track?.duration;
    if (!(duration > 0) || (s.media.status !== 'PLAYING' && s.media.status !== 'PAUSED')) return;
    webamp.seekToTime(limit((s.media.timeElapsed ?? 0) + d, 0, Math.max(0, duration - 1)));
  };
  const volume = (d) => () => webamp.setVolume(limit((state().media.volume ?? 75) + d, 0, 100));
  const move_songs = (n) => () => {
    const index = songs_away(state().playlist, n);
    if (index >= 0) select_index(webamp, index, playing());
  };
  const once = (act) => ({ act, once: true });
  const repeats = (act) => ({ act, once: false });
  return {
    ' ': once(() => (playing() ? webamp.pause() : webamp.play())),
    z: once(() => webamp.previousTrack()),
    x: once(play_or_restart),
    c: once(pause_or_resume),
    v: once(() => webamp.stop()),
    b: once(() => webamp.nextTrack()),
    r: once(() => webamp.store.dispatch({ type: 'TOGGLE_REPEAT' })),
    n: once(() => ctx.nono()),
    l: once(() => add_files(webamp)),
    j: once(() => ctx.search_library()),
    ArrowLeft: repeats(seek(-SEEK_STEP)),
    ArrowRight: repeats(seek(SEEK_STEP)),
    ArrowUp: repeats(volume(VOLUME_STEP)),
    ArrowDown: repeats(volume(-VOLUME_STEP)),
    Numpad4: once(() => webamp.previousTrack()),
    Numpad5: once(play_or_restart),
    Numpad6: once(() => webamp.nextTrack()),
    Numpad7: repeats(seek(-SEEK_STEP)),
    Numpad9: repeats(seek(SEEK_STEP)),
    Numpad8: repeats(volume(VOLUME_STEP)),
    Numpad2: repeats(volume(-VOLUME_STEP)),
    Numpad1: once(move_songs(-SONGS_STEP)),
    Numpad3: once(move_songs(SONGS_STEP)),
  };
}

// Up, Down, Home, End and Enter in a focused playlist: from the keyboard
// cursor, else the last highlighted song, else the current one.
function move_in_playlist(webamp, e) {
  const { playlist } = webamp.store.getState();
  const n = playlist.trackOrder.length;
  if (!n) return false;
  const cursor = playlist_focus.cursor;
  const highlighted = playlist.selectedTracks.length > 0;
  let from;
  if (cursor >= 0 && cursor < n) from = cursor;
  else if (highlighted && playlist.lastSelectedIndex != null) from = playlist.lastSelectedIndex;
  else from = current_index(playlist);
  if (e.key === 'Enter') {
    if (from >= 0) select_index(webamp, Math.min(from, n - 1), true);
    return true;
  }
  let to;
  if (e.key === 'Home') to = 0;
  else if (e.key === 'End') to = n - 1;
  else if (!(cursor >= 0 && cursor < n) && !highlighted) to = Math.max(0, current_index(playlist));
  else to = from + (e.key === 'ArrowUp' ? -1 : 1);
  to = limit(to, 0, n - 1);
  const extend = e.shiftKey && webamp.store.getState().playlist.lastSelectedIndex != null;
  webamp.store.dispatch({ type: extend ? 'SHIFT_CLICKED_TRACK' : 'CLICKED_TRACK', index: to });
  playlist_focus.cursor = to;
  keep_visible(webamp, to);
  return true;
}

const NAV_KEYS = new Set(['ArrowUp', 'ArrowDown', 'Home', 'End', 'Enter']);

function visuals_full_screen() {
  return visuals_on_screen() || !!document.fullscreenElement;
}

function has_highlight(webamp) {
  return webamp.store.getState().playlist.selectedTracks.length > 0;
}

// The handler for the window's capture phase. `ctx` holds the player, the
// NO NO action, the library search and the click-area probe's toggle.
export function make_key_handler(ctx) {
  const { webamp } = ctx;
  const table = player_key_table(ctx);
  const taken = (e) => {
    e.preventDefault();
    e.stopPropagation();
  };

  return function on_keydown(e) {
    const target = e.target;
    const typing = is_text_target(target);
    const focused = playlist_focus.focused;
    if (focused) playlist_focus.last_activity = Date.now();

    if (e.ctrlKey && e.altKey && !e.metaKey && e.code === 'KeyB') {
      taken(e);
      ctx.toggle_probe();
      return;
    }
    if (visuals_window_key(e)) return;

    // Anywhere but text fields, lists, the library panel and dialogs.
    if (!typing && !dialog_open() && !element_of(target)?.closest('#lib') && !e.ctrlKey && !e.metaKey) {
      if (e.key === 'Delete' && !e.altKey && has_highlight(webamp)) {
        taken(e);
        remove_selected(webamp);
        return;
      }
      if (e.altKey && (e.key === 'ArrowUp' || e.key === 'ArrowDown') && has_highlight(webamp)) {
        taken(e);
        move_selected(webamp, e.key === 'ArrowUp' ? 'up' : 'down');
        return;
      }
    }

    if (focused && !typing && !dialog_open() && !e.altKey && !e.metaKey) {
      if (e.ctrlKey && key_name(e) === 's') {
        taken(e);
        save_playlist_dialog(webamp);
        return;
      }
      if (!e.ctrlKey && NAV_KEYS.has(e.key) && move_in_playlist(webamp, e)) {
        taken(e);
        return;
      }
    }

    if (e.ctrlKey || e.metaKey || e.altKey || typing) return;
    // While a dialog is open the player takes no key: one typed outside the
    // dialog (after a click beside it) goes no further, as the dialog keeps
    // those typed inside it.
    if (dialog_open()) {
      if (!in_dialog(target)) e.stopPropagation();
      return;
    }
    const name = key_name(e);
    if (name === 's') {
      taken(e);
      if (!e.repeat) shuffle_rest(webamp);
      return;
    }
    const key = table[name];
    if (!key || visuals_full_screen()) return;
    taken(e);
    if (document.activeElement instanceof HTMLButtonElement) document.activeElement.blur();
    if (key.once && e.repeat) return;
    key.act();
  };
}

// J: the library shown, then its search field focused with its text selected.
export function search_library(show_library, search_field) {
  show_library();
  setTimeout(() => {
    const field = search_field();
    if (!field) return;
    field.focus();
    field.select?.();
  }, SEARCH_FOCUS_MS);
}
