// Song files dragged from another program onto the player. The web view
// hides the files of such a drop from the page, so the back end sends them
// ("vel-files-dropped") with the point of the drop. They are checked as the
// command line's files are, and go where library songs dropped at that
// point go: before the song there, else to the end of the playlist.

import { take_present_files } from '../start/command-line-files.js';
import { song_from_path } from './playlist-adding.js';
import { drop_songs, drop_target } from './playlist-rows.js';

// `dropped`: {files, x, y} as the back end sends it; `exists` and `warn` as
// take_present_files takes them.
export async function add_dropped_files(webamp, dropped, { exists, warn }) {
  const x = Number(dropped?.x);
  const y = Number(dropped?.y);
  if (!Number.isFinite(x) || !Number.isFinite(y) || !drop_target(x, y)) return;
  const paths = await take_present_files({ take: async () => dropped.files, exists, warn });
  if (!Array.isArray(paths) || !paths.length) return;
  drop_songs(webamp, paths.map((p) => song_from_path(p)), x, y);
}
