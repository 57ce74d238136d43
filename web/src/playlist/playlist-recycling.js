// Moving songs to the Trash: asked first, then taken out of the playlist and
// the library.

import { file_name, recycle_files } from '../back-end/bridge.js';
import { confirm_dialog } from '../dialogs/dialogs.js';
import { show_status } from '../top-bar/messages.js';
import { is_playing, linked_library } from './playlist.js';
import { remove_ids, songs_with_paths, track_path } from './playlist-editing.js';

// The confirmation's message: what goes, then what that means.
function trash_message(rows) {
  const parts = [];
  if (rows.length === 1) {
    const [row] = rows;
    const title = row.t || file_name(row.p);
    parts.push({ bold: row.a ? `${row.a} - ${title}` : title }, '\n', row.p, '\n\n');
  } else {
    parts.push({ bold: `${rows.length} tracks` }, '\n\n');
  }
  parts.push(rows.length === 1
    ? 'The file is removed from your drive, the library and the playlist. You can get it back from the Trash.'
    : 'The files are removed from your drive, the library and the playlist. You can get them back from the Trash.');
  return parts;
}

// Moves the rows' songs (`p`, `a`, `t`) to the Trash after asking, and takes
// the moved ones out of the playlist and the library. Paths compare exactly:
// Song.mp3 and song.mp3 are two files here.
export async function recycle_songs(webamp, rows) {
  if (!rows.length) return;
  const { playlist, tracks } = webamp.store.getState();
  const playing = track_path(tracks[playlist.currentTrack]) ?? '';
  if (is_playing(webamp) && playing && rows.some((r) => r.p === playing)) {
    show_status('That track is playing - skip or stop it first');
    return;
  }
  if (!(await confirm_dialog('MOVE TO TRASH', trash_message(rows), 'Move to Trash'))) return;
  let moved;
  try {
    moved = await recycle_files(rows.map((r) => r.p));
  } catch (e) {
    show_status(`Not moved: ${e}`);
    return;
  }
  if (!moved.length) {
    show_status('Nothing was moved');
    return;
  }
  const gone = new Set(moved);
  const ids = songs_with_paths(webamp).filter((s) => gone.has(s.path)).map((s) => s.id);
  if (ids.length) remove_ids(webamp, ids);
  linked_library()?.remove_paths(moved);
  show_status(`Moved ${moved.length} ${moved.length === 1 ? 'file' : 'files'} to the Trash`);
}

// A song that plays for 30 s without a pause counts as played; the player
// announces the playing song at every start and resume, and none at a pause
// or a stop.
