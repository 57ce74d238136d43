// The playlist's own right-click menu on a song: play it, move the
// highlighted songs, show the file, find it in the library, songs like it,
// thumbs, the saved-playlist dialogs and taking songs out.

import { reveal } from '../back-end/bridge.js';
import { show_status } from '../top-bar/messages.js';
import { select_index } from './playlist-adding.js';
import { move_selected, remove_selected, track_path } from './playlist-editing.js';
import { give_thumb } from './playlist-thumbs.js';
import { inside_window, open_popup } from '../dialogs/popup-menu.js';
import { add_to_saved_dialog, load_playlist_dialog, save_playlist_dialog, selected_entries } from './saved-playlists.js';

// `ctx`: the player, the library browser (or null) and showing the library.
export function open_playlist_menu(ctx, index, x, y) {
  const { webamp } = ctx;
  const { playlist, tracks } = webamp.store.getState();
  const id = playlist.trackOrder[index];
  if (id == null) return;
  // The song right-clicked is where the keys go on from, highlighted before or not.
  const highlighted = playlist.selectedTracks.includes(id);
  webamp.store.dispatch(highlighted ? { type: 'SET_LAST_SELECTED_INDEX', index } : { type: 'CLICKED_TRACK', index });
  const n = webamp.store.getState().playlist.selectedTracks.length;
  const many = n > 1 ? ` (${n} tracks)` : '';
  const path = track_path(tracks[id]);
  const needs_path = !path;
  const thumb = (label, value) => ({ label: label + many, act: () => give_thumb(webamp, value, true) });

  const entries = [
    { label: 'Play', act: () => select_index(webamp, index, true) },
    { label: `Play next${many}`, act: () => move_selected(webamp, 'next') },
    '-',
    { label: 'Move to top', act: () => move_selected(webamp, 'top') },
    { label: 'Move up   (Alt+Up)', act: () => move_selected(webamp, 'up') },
    { label: 'Move down   (Alt+Down)', act: () => move_selected(webamp, 'down') },
    { label: 'Move to bottom', act: () => move_selected(webamp, 'bottom') },
    '-',
    { label: 'Show in file manager', disabled: needs_path, act: () => reveal(path).catch((e) => show_status(String(e))) },
    { label: 'Find in library', disabled: needs_path, act: () => ctx.find_in_library(path) },
    { label: 'More like this', disabled: needs_path, act: () => ctx.library()?.like_path?.(path) },
    '-',
    thumb('Thumbs up', 1),
    thumb('Mid thumb', 0.5),
    thumb('Thumbs down', -1),
    thumb('Clear thumb', 0),
    '-',
    { label: 'Save playlist...   (Ctrl+S)', act: () => save_playlist_dialog(webamp) },
    { label: 'Load playlist...', act: () => load_playlist_dialog(webamp) },
    { label: `Add to a saved playlist...${many}`, act: () => add_to_saved_dialog(selected_entries(webamp)) },
    '-',
    { label: `Remove from playlist${many}   (Del)`, danger: true, act: () => remove_selected(webamp) },
  ];
  open_popup('ml-menu vel-plmenu', entries, (el) => {
    const { left, top } = inside_window(x, y, el.offsetWidth, el.offsetHeight, 2);
    Object.assign(el.style, { left: `${left}px`, top: `${top}px` });
  });
}
