// The playlist's HTML export (the player's "Generate HTML playlist"): the
// back end writes the page into the downloads folder, and the user is told
// where it went.

import { save_html_playlist as save } from '../back-end/bridge.js';
import { show_notice } from '../top-bar/messages.js';

export async function save_html_playlist(html) {
  try {
    const path = await save(String(html));
    show_notice(`Playlist saved as '${path}'`);
  } catch (e) {
    show_notice(`Couldn't save the HTML playlist: ${e}`, 'err');
  }
}
