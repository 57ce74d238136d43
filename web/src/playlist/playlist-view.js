// The part of the playlist the player shows: how many rows fit its window
// and which one is first, set through the player's scroll position (a
// percentage of the largest first row).

function visible_rows(state) {
  const extra = state.windows?.genWindows?.playlist?.size?.[1] ?? 0;
  return Math.floor((58 + 29 * extra) / 13);
}

function largest_first_row(state) {
  return Math.max(0, state.playlist.trackOrder.length - visible_rows(state));
}

function first_row(state) {
  const largest = largest_first_row(state);
  return Math.round(((state.display?.playlistScrollPosition ?? 0) / 100) * largest);
}

function show_from(webamp, row) {
  const largest = largest_first_row(webamp.store.getState());
  const first = Math.min(Math.max(row, 0), largest);
  const position = largest ? (100 * first) / largest : 0;
  if (position === webamp.store.getState().display?.playlistScrollPosition) return;
  webamp.store.dispatch({ type: 'SET_PLAYLIST_SCROLL_POSITION', position });
}

// Scrolls just enough for the song at `index` to show.
export function keep_visible(webamp, index) {
  const state = webamp.store.getState();
  if (!largest_first_row(state)) return;
  const rows = visible_rows(state);
  const first = first_row(state);
  if (index < first) show_from(webamp, index);
  else if (index >= first + rows) show_from(webamp, index - rows + 1);
}

// Makes the song at `index` the first row shown, as far as the list allows.
export function scroll_to_top(webamp, index) {
  show_from(webamp, index);
}
