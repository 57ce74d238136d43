// The library list's right-click menu over the chosen rows: playing and
// queueing, saved playlists, thumbs for the songs and their artist, tags,
// the file manager and the Trash.

import { file_name } from '../back-end/bridge.js';
import { inside_window, open_popup } from '../dialogs/popup-menu.js';
import { artist_thumb, set_artist_thumb, set_song_thumb, song_thumb } from './thumbs.js';

const MAX_PLAY = 5000;
const MAX_TAGS = 200;
const MAX_TRASH = 500;
const MAX_SEEDS = 20;

const SONG_THUMBS = [
  [1, 'Thumbs up', 'A favourite: comes up twice as often in Random, then rests a few hours after playing', ' - a favourite, comes up more often'],
  [0.5, 'Mid thumb', 'Better than most: comes up 1.5 times as often, then rests a few hours after playing', ' - better than most, comes up a bit more often'],
  [-1, 'Thumbs down', 'Stays in playlists, but Random / Like this / Endless never add it', ' - stays in playlists, never added automatically'],
];

function thumb_items(rows, notice) {
  const [first] = rows;
  const one = rows.length === 1;
  const suffix = one ? `: ${first.a ? `${first.a} - ` : ''}${first.t || file_name(first.p)}` : ` (${rows.length} songs)`;
  const own = one ? song_thumb(first.p) : null;
  const set_songs = (rating) => {
    for (const row of rows.slice(0, MAX_PLAY)) set_song_thumb(row.p, rating);
  };
  const items = SONG_THUMBS.map(([rating, label, title, done]) => ({
    label: `${own === rating ? '✔ ' : ''}${label}${suffix}`,
    title,
    act: () => {
      set_songs(rating);
      notice(`${label}${suffix}${done}`);
    },
  }));
  if (!one || own) {
    items.push({ label: `Clear thumb${suffix}`, act: () => { set_songs(0); notice(`Thumb cleared${suffix}`); } });
  }
  const artist = String(first.a ?? '').trim();
  if (!artist) return items;
  const theirs = artist_thumb(artist);
  const for_artist = [
    [1, `Thumbs up: all of ${artist}`, 'Every song by this artist (a song\'s own thumb still wins)', `Thumbs up for everything by ${artist}`],
    [0.5, `Mid thumb: all of ${artist}`, 'Every song by this artist, a bit more often', `Mid thumb for everything by ${artist}`],
    [-1, `Thumbs down: all of ${artist}`, 'No song by this artist is added automatically (a song\'s own thumbs up still wins)', `Thumbs down for ${artist} - never added automatically`],
  ];
  for (const [rating, label, title, done] of for_artist) {
    items.push({ label: `${theirs === rating ? '✔ ' : ''}${label}`, title, act: () => { set_artist_thumb(artist, rating); notice(done); } });
  }
  if (theirs) items.push({ label: `Clear thumb for ${artist}`, act: () => { set_artist_thumb(artist, 0); notice(`Cleared the thumb for ${artist}`); } });
  return items;
}

// Opens the menu at the pointer, kept 2 px inside the window.
export function open_row_menu(browser, rows, x, y) {
  if (!rows.length) return;
  const { host } = browser;
  const s = rows.length === 1 ? '' : ` (${rows.length} tracks)`;
  const play = rows.slice(0, MAX_PLAY);
  const entries = [
    { label: `Play now${s}`, title: 'Replace the playlist and play', act: () => host.play(play) },
    { label: `Play next${s}`, title: 'After the song that is playing', act: () => host.play_next(play) },
    { label: `Add to end of playlist${s}`, act: () => host.enqueue(play, false) },
    { label: `Add to a saved playlist...${s}`, title: 'Pick a saved playlist or name a new one', act: () => host.add_to_list(play) },
    {
      label: `More like this${s}`,
      title: `Add ${browser.rnd_n} songs that fit this one (kind of music, tempo, key, era) to the end of the playlist`,
      act: () => browser.like_this(rows.slice(0, MAX_SEEDS)),
    },
    '-',
    ...thumb_items(rows, (text) => host.notice(text)),
    '-',
    { label: `Edit tags & art...${s}`, title: 'Title, artist, album, genre, year and cover picture', act: () => host.edit_tags(rows.slice(0, MAX_TAGS)) },
    { label: `Fix tags & art with Picard${s}`, title: 'Look the tracks up online in MusicBrainz Picard', act: () => host.picard(rows.slice(0, MAX_TAGS)) },
    { label: 'Show in file manager', act: () => host.reveal(rows[0].p) },
    '-',
    {
      label: `Move to Trash...${s}`,
      title: 'Delete the file from your drive (it can be restored from the Trash)',
      danger: true,
      act: () => host.recycle(rows.slice(0, MAX_TRASH)),
    },
  ];
  open_popup('lb-menu', entries, (el) => {
    const box = el.getBoundingClientRect();
    const { left, top } = inside_window(x, y, box.width, box.height, 2);
    el.style.left = `${left}px`;
    el.style.top = `${top}px`;
  });
}
