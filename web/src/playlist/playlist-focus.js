// Where the user's attention is, as the playlist's keys and the following of
// the playing song need it: whether the last mouse-down was in the playlist
// (its window, the strip, the thumb pop-up or the playlist menu), the row the
// keys last moved to, and when the playlist was last used.

const PLAYLIST_PARTS = '#webamp #playlist-window, #vel-plctl, .vel-thmenu, .vel-plmenu';

export const playlist_focus = {
  focused: false,
  // The index the keys last moved to; -1 for none.
  cursor: -1,
  // Milliseconds of the last mouse-down or wheel in the playlist window, or
  // key while it has the focus.
  last_activity: Date.now(),
};

export function element_of(target) {
  return target instanceof Element ? target : null;
}

export function in_playlist(target) {
  return !!element_of(target)?.closest(PLAYLIST_PARTS);
}

// The player's sliders are inputs too, and they do not hold keys.
const TEXT_INPUTS = 'input:not([type=range]):not([type=checkbox]):not([type=radio]):not([type=button]):not([type=submit])';

// Text fields, lists and editable elements keep their keys.
export function is_text_target(target) {
  const el = element_of(target);
  if (!el) return false;
  if (el.isContentEditable) return true;
  return !!el.closest(`${TEXT_INPUTS}, textarea, select, [role=listbox], [role=grid], [role=tree], [contenteditable=""], [contenteditable="true"]`);
}

// The page's own dialogs and the library panel's layer (MUSIC FOLDERS, the
// smart view editor), which covers the panel while one of them is open.
const OPEN_DIALOGS = '.te-wrap, #lib .lb-modal:not([hidden])';

export function dialog_open() {
  return !!document.querySelector(OPEN_DIALOGS);
}

export function in_dialog(target) {
  return !!element_of(target)?.closest(OPEN_DIALOGS);
}
