// The playlist's titles, artists and albums from the library's listing and
// from the songs' tags.

import { tag_read } from '../back-end/bridge.js';
import { linked_library, title_lookup } from './playlist.js';
import { songs_with_paths } from './playlist-editing.js';
import { SONG_BATCH } from '../player/song-changes.js';

const MAX_TAG_READS = 200;

// The change of a song's title, artist and album, keeping its sample rate,
// bit rate and channels (read from the file itself: song-format.js).
function song_tags(id, track, { title, artist, album }) {
  return { type: 'SET_MEDIA_TAGS', id, title, artist, album, albumArtUrl: track.albumArtUrl ?? null };
}

// Applies the changes in one batch: one copy of the songs for all of them.
function apply_batch(webamp, actions) {
  if (actions.length) webamp.store.dispatch({ type: SONG_BATCH, actions });
}

// Once the library listing has loaded: playlist songs the library knows get
// its title, artist and album where these differ.
export function sync_titles(webamp) {
  const changes = [];
  for (const { id, track, path } of songs_with_paths(webamp)) {
    const row = title_lookup.get(path.toLowerCase());
    if (!row) continue;
    const tags = { title: row.t || track.defaultName, artist: row.a ?? '', album: row.al ?? '' };
    if (tags.title !== track.title || tags.artist !== (track.artist ?? '') || tags.album !== (track.album ?? '')) {
      changes.push(song_tags(id, track, tags));
    }
  }
  apply_batch(webamp, changes);
}

// Re-reads the tags of songs whose files changed (the first 200 paths) and
// passes them to the library's rows and the playlist's songs.
export async function refresh_tags(webamp, paths) {
  const answers = [];
  for (const path of paths.slice(0, MAX_TAG_READS)) {
    try {
      answers.push(await tag_read(path));
    } catch {
      // A song whose tags cannot be read stays as it was.
    }
  }
  if (!answers.length) return;
  linked_library()?.patch_rows(answers);
  const by_path = new Map();
  for (const info of answers) {
    const key = String(info.path ?? '').toLowerCase();
    const row = title_lookup.get(key);
    if (row) Object.assign(row, { t: info.title, a: info.artist, al: info.album, g: info.genre });
    by_path.set(key, info);
  }
  // The playlist as it is now: it may have changed during the reads.
  const changes = [];
  for (const { id, track, path } of songs_with_paths(webamp)) {
    const info = by_path.get(path.toLowerCase());
    if (!info) continue;
    changes.push(song_tags(id, track, { title: info.title || track.defaultName, artist: info.artist ?? '', album: info.album ?? '' }));
  }
  apply_batch(webamp, changes);
}
