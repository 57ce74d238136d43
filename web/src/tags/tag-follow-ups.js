// The page's side of tag editing: the library's "Edit tags & art..." and
// "Fix tags & art with Picard", and reading the songs sent to Picard again
// when the user comes back from it.

import { show_status } from '../top-bar/messages.js';
import { refresh_tags } from '../playlist/playlist-tags.js';
import { open_tag_editor, send_to_picard } from './tag-editor.js';

const REREAD_AFTER_MS = 1500;

// The songs last sent to Picard; each hand-off replaces them.
let picard_paths = [];
let reread_timer = null;

export function remember_picard_paths(paths) {
  picard_paths = [...paths];
}

// The editor on the rows' songs; its message goes to the status line and the
// songs it wrote are read again, then `after` runs.
export function edit_tags(page, rows, after = () => {}) {
  open_tag_editor(rows.map((r) => r.p), (paths, message) => {
    show_status(message);
    if (!paths.length) return;
    refresh_tags(page.webamp, paths);
    after();
  });
}

export async function picard_for_rows(rows) {
  const paths = rows.map((r) => r.p);
  let sent;
  try {
    sent = await send_to_picard(paths);
  } catch (e) {
    show_status(String(e));
    return;
  }
  if (!sent) return;
  remember_picard_paths(paths);
  show_status(`Sent ${sent} to Picard - check the match, then Save there. Library refreshes when you come back`);
}

// The window has the focus back: Picard may have saved the songs meanwhile,
// and its files settle shortly after.
export function reread_picard_songs(page) {
  if (!picard_paths.length || reread_timer !== null) return;
  reread_timer = setTimeout(() => {
    reread_timer = null;
    refresh_tags(page.webamp, picard_paths);
  }, REREAD_AFTER_MS);
}
