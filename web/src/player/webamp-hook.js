// What our changes to the player library call (patches/webamp.mjs): the
// playlist rules, the kept skin parse with its download, the report of a
// skin that failed to load, and whether clear text covers the player's
// marquee; the page's frame clock, on which the player's animation loops
// run; the visuals' choice of preset; the player's menus as they open
// and close; the units of the windows' shapes; the songs reducer's change
// of one song, and its batches of songs added, their lengths and tags; the
// save of the playlist's HTML export; and the action a drag from another
// program is taken with.
import { analyser_loop, visuals_loop } from '../frames/player-loops.js';
import { clear_text_on as marquee_covered } from './clear-text.js';
import { drop_effect } from './drop-effect.js';
import { player_menu_closed, player_menu_opened } from './player-context-menus.js';
import { save_html_playlist } from '../playlist/html-export.js';
import { webamp_hook as playlist_rules } from '../playlist/playlist.js';
import { fetch_skin, parse_skin } from '../skins/skin-cache.js';
import { skin_failed } from '../skins/skin-failures.js';
import { player_preset_choice } from '../visuals/preset-choice.js';
import { clip_path_units } from './window-shapes.js';
import { add_songs, one_song_change, song_detail } from './song-changes.js';

export const webamp_hook = {
  ...playlist_rules, fetch_skin, parse_skin, skin_failed, marquee_covered, analyser_loop, visuals_loop,
  player_menu_opened, player_menu_closed, ...player_preset_choice, clip_path_units, one_song_change, add_songs,
  song_detail, save_html_playlist, drop_effect,
};
