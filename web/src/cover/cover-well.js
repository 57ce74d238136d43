// The cover well beside the main window and equalizer: where it sits, the
// cover of the song that is playing (from its tags, its folder or the music
// server), the grip that sizes the player, and a click that edits the song.

import { cover_url, exists, is_server_mode, song_url, tag_read } from '../back-end/bridge.js';
import { cover_place, dragged_scale, make_cover_finder, settled_top_scale, well_geometry } from './cover-rules.js';
import { in_mini_mode, layout, layout_player, own_skin_on, stage_element, visuals_on_screen } from '../layout/page-layout.js';
import { artist_title_from_path, placeholder_art } from './placeholder-art.js';
import { page_clock } from '../frames/page-frames.js';
import { track_path } from '../playlist/playlist-editing.js';
import { set_setting, ui_settings } from '../settings/settings.js';

const CLICKS_IGNORED_MS = 400;
const WELL_TIP = 'Cover of the song that is playing - click to change it (Edit tags & art)';
const GRIP_TIP = 'Drag to make the player bigger or smaller - double-click to fill across again';

const finder = make_cover_finder({
  tag_read: tag_read,
  exists,
  server_mode: is_server_mode,
  server_cover: cover_url,
  media_url: song_url,
});

// ---------------------------------------------------------------------------
// The well on the page

let well = null;
let shown_path = null;
let ignore_clicks_until = 0;

// The song that is playing: its path and player track, or null.
export function playing_song() {
  const state = layout_player()?.store.getState();
  const id = state?.playlist.currentTrack;
  const track = id == null ? null : state.tracks[id];
  const path = track_path(track);
  return path ? { path, track } : null;
}

function make_well() {
  const el = document.createElement('div');
  el.id = 'vel-art';
  el.title = WELL_TIP;
  const inner = document.createElement('div');
  inner.className = 'well';
  const img = document.createElement('img');
  img.alt = '';
  img.hidden = true;
  const empty = document.createElement('div');
  empty.className = 'none';
  const initial = document.createElement('b');
  initial.textContent = 'V';
  const words = document.createElement('span');
  words.textContent = 'NO COVER';
  empty.append(initial, words);
  inner.append(img, empty);
  const grip = document.createElement('div');
  grip.className = 'grip';
  grip.title = GRIP_TIP;
  el.append(inner, grip);
  return { el, img, empty, initial, words, grip };
}

export function place_cover_well() {
  if (!well) return;
  const windows = layout_player()?.store.getState().windows.genWindows ?? null;
  const place = windows ? cover_place({ mini: in_mini_mode(), windows, own: own_skin_on(), fill_cover: layout.cover }) : null;
  const on = !!place && !visuals_on_screen();
  well.el.classList.toggle('on', on);
  if (!on) return;
  const g = well_geometry(place, layout.zoom);
  Object.assign(well.el.style, {
    left: `${g.left}px`, top: `${g.top}px`, width: `${g.side}px`, height: `${g.side}px`, padding: `${g.padding}px`,
  });
  well.words.style.fontSize = `${g.words_px}px`;
  well.initial.style.fontSize = `${g.initial_px}px`;
}

function show_picture(url, song) {
  well.img.onerror = () => {
    if (song && !url.startsWith('data:')) {
      const { artist, title } = artist_title_from_path(song.path);
      show_picture(placeholder_art(artist, title), null);
    } else {
      show_picture('', null);
    }
  };
  well.img.hidden = !url;
  well.empty.hidden = !!url;
  if (url) well.img.src = url;
  else well.img.removeAttribute('src');
}

// Shows the playing song's cover; `force` reads it again after a tag edit.
export async function show_cover(force = false) {
  if (!well) return;
  const song = playing_song();
  const path = song?.path ?? '';
  if (!force && path === shown_path) return;
  shown_path = path;
  if (!song) {
    show_picture('', null);
    return;
  }
  if (force) finder.forget(path);
  const url = await finder.find(path);
  if (shown_path !== path) return;
  if (url) {
    show_picture(url, song);
    return;
  }
  const named = artist_title_from_path(path);
  const artist = song.track.artist || song.track.metaData?.artist || named.artist;
  const title = song.track.title || song.track.metaData?.title || named.title;
  show_picture(placeholder_art(artist, title), song);
}

function install_grip() {
  const { grip } = well;
  grip.addEventListener('mousedown', (e) => {
    if (e.button !== 0) return;
    e.preventDefault();
    e.stopPropagation();
    const stage = stage_element()?.getBoundingClientRect() ?? { left: 0, top: 0 };
    const box = well.el.getBoundingClientRect();
    const drag = {
      x: e.clientX, y: e.clientY, start_scale: layout.top_scale, right: box.right - stage.left, bottom: box.bottom - stage.top,
    };
    let step_due = false;
    let last = null;
    const move = (m) => {
      last = m;
      if (step_due) return;
      step_due = true;
      page_clock().next_frame(() => {
        if (!step_due) return;
        step_due = false;
        set_setting('topScale', dragged_scale({
          ...drag, dx: last.clientX - drag.x, dy: last.clientY - drag.y, basis: layout.top_basis || 1,
        }));
      });
    };
    const up = () => {
      removeEventListener('mousemove', move, true);
      removeEventListener('mouseup', up, true);
      step_due = false;
      set_setting('topScale', settled_top_scale(ui_settings.topScale));
      ignore_clicks_until = performance.now() + CLICKS_IGNORED_MS;
    };
    addEventListener('mousemove', move, true);
    addEventListener('mouseup', up, true);
  });
  grip.addEventListener('dblclick', (e) => {
    e.stopPropagation();
    set_setting('topScale', undefined);
    ignore_clicks_until = performance.now() + CLICKS_IGNORED_MS;
  });
  grip.addEventListener('click', (e) => e.stopPropagation());
}

// Builds the hidden well in the stage once; it shows when a place is known.
// A click on it runs `edit`.
export function install_cover_well(edit) {
  if (well) return;
  well = make_well();
  stage_element()?.append(well.el);
  install_grip();
  well.el.addEventListener('click', () => {
    if (performance.now() < ignore_clicks_until) return;
    edit();
  });
  place_cover_well();
}
