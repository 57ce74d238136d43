// Thumbs given from the playlist: the strip's thumb buttons and pop-up rate
// the song that is playing, as their tooltips say; the playlist menu rates
// the highlighted songs.

import { file_name } from '../back-end/bridge.js';
import { show_notice } from '../top-bar/messages.js';
import { page_box } from '../layout/page-box.js';
import { track_path } from './playlist-editing.js';
import { inside_window, open_popup } from '../dialogs/popup-menu.js';
import { set_song_thumb, song_thumb } from '../library/thumbs.js';

function song_name(track, path) {
  const title = track.title || track.defaultName || file_name(path ?? '');
  return track.artist ? `${track.artist} - ${title}` : title;
}

// The songs a thumb goes to ({ paths, name }): the highlighted ones when
// `highlighted` is set and there are some, else the song that is playing;
// no paths when there is none.
function thumb_target(webamp, highlighted) {
  const { playlist, tracks } = webamp.store.getState();
  if (highlighted && playlist.selectedTracks.length) {
    const selected = new Set(playlist.selectedTracks);
    const songs = playlist.trackOrder.filter((id) => selected.has(id))
      .map((id) => ({ track: tracks[id], path: track_path(tracks[id]) }))
      .filter((s) => s.path);
    const name = songs.length === 1 ? song_name(songs[0].track, songs[0].path) : `${songs.length} songs`;
    return { paths: songs.map((s) => s.path), name };
  }
  const track = playlist.currentTrack == null ? null : tracks[playlist.currentTrack];
  const path = track_path(track);
  return path ? { paths: [path], name: song_name(track, path) } : { paths: [], name: '' };
}

const NOTICES = [
  [(v) => v >= 1, 'Thumbs up', ' - comes up more often'],
  [(v) => v > 0, 'Mid thumb', ' - better than most'],
  [(v) => v < 0, 'Thumbs down', ' - never added automatically'],
  [() => true, 'Thumb cleared', ''],
];

function thumb_notice(value, name) {
  const [, head, tail] = NOTICES.find(([test]) => test(value));
  return `${head}${name ? `: ${name}` : ''}${tail}`;
}

function no_song() {
  show_notice('Play a song first, then give it a thumb', 'warn');
}

// Gives `value` (1, 0.5, -1, or 0 to clear) to the target. A thumb button
// (`toggle`) clears a value that every target song already has.
export function give_thumb(webamp, value, highlighted, toggle = false) {
  const target = thumb_target(webamp, highlighted);
  if (!target.paths.length) {
    no_song();
    return;
  }
  const v = toggle && value && target.paths.every((p) => song_thumb(p) === value) ? 0 : value;
  for (const path of target.paths) set_song_thumb(path, v);
  show_notice(thumb_notice(v, target.name));
}

// The rating every target song shares, or null when they differ.
function shared_rating(paths) {
  const first = song_thumb(paths[0]);
  return paths.every((p) => song_thumb(p) === first) ? first : null;
}

// The pop-up of the single thumb button, just above it, for the song that is playing.
export function open_thumb_menu(webamp, button) {
  const target = thumb_target(webamp, false);
  if (!target.paths.length) {
    no_song();
    return;
  }
  const shared = shared_rating(target.paths);
  const entry = (label, value) => ({ label, marked: shared === value, act: () => give_thumb(webamp, value, false) });
  const entries = [entry('Thumbs up', 1), entry('Mid thumb', 0.5), entry('Thumbs down', -1)];
  if (shared) entries.push({ label: 'Clear', act: () => give_thumb(webamp, 0, false) });
  open_popup('vel-thmenu', entries, (el) => {
    const b = page_box(button);
    const { left, top } = inside_window(b.left, b.top - el.offsetHeight - 2, el.offsetWidth, el.offsetHeight, 4);
    Object.assign(el.style, { left: `${left}px`, top: `${top}px` });
  });
}
