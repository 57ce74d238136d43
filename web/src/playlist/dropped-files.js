// Files dragged from another program onto the player. The web view hides
// the files of such a drop from the page, so the back end sends them
// ("vel-files-dropped") sorted by kind, with the point of the drop, and the
// player's windows take them as the player library takes dropped files:
// songs dropped on the playlist go in at the pointer, songs dropped on
// another of its windows replace the playlist and play; a skin file is
// tried on (the SKIN menu's checks and notices), an equalizer preset file
// moves the sliders; anything else is named in a notice. Song files are
// checked as the command line's files are.

import { take_present_files } from '../start/command-line-files.js';
import { plural } from './playlist.js';
import { song_from_path } from './playlist-adding.js';
import { drop_song_files, player_window_at } from './playlist-rows.js';

const NAMED_AT_MOST = 3;
const PRESET_FILE = /\.eqf$/i;

// The names of files not taken, a few of them at most.
export function not_taken_notice(names) {
  const shown = names.slice(0, NAMED_AT_MOST).join(', ');
  const more = names.length > NAMED_AT_MOST ? ` and ${names.length - NAMED_AT_MOST} more` : '';
  return `Not taken: ${shown}${more} - the player takes songs, folders, skins (.wsz, .zip) and equalizer presets (.eqf)`;
}

const strings = (list) => (Array.isArray(list) ? list.filter((e) => typeof e === 'string') : []);

// `dropped`: {files, skins, presets, others, x, y} as the back end sends it;
// `exists` and `warn` as take_present_files takes them; `try_skin(path)`,
// `load_preset(path)` (answers whether it was a preset file) and
// `status(text)` do the rest.
export async function add_dropped_files(webamp, dropped, { exists, warn, try_skin, load_preset, status }) {
  const x = Number(dropped?.x);
  const y = Number(dropped?.y);
  const place = Number.isFinite(x) && Number.isFinite(y) ? player_window_at(x, y) : '';
  if (!place) return;
  const others = strings(dropped.others);
  if (others.length) warn(not_taken_notice(others));
  const [skin] = strings(dropped.skins);
  if (skin) await try_skin(skin);
  const [preset] = strings(dropped.presets);
  if (preset) await take_preset(preset, { load_preset, warn, status });
  const paths = await take_present_files({ take: async () => dropped.files, exists, warn });
  if (!Array.isArray(paths) || !paths.length) return;
  const songs = paths.map((p) => song_from_path(p));
  if (place === 'playlist') {
    drop_song_files(webamp, songs, x, y);
    return;
  }
  webamp.setTracksToPlay(songs);
  status(`Playing ${plural(songs.length, 'track')}`);
}

async function take_preset(path, { load_preset, warn, status }) {
  const name = path.split('/').pop();
  let loaded;
  try {
    loaded = PRESET_FILE.test(path) && await load_preset(path);
  } catch {
    loaded = false;
  }
  if (loaded) status(`Equalizer preset loaded from ${name}`);
  else warn(`Couldn't load the equalizer preset ${name} - it is not an equalizer preset file`);
}
