// The menus that take over the main window's eject button and its small
// clutter-bar buttons (A on top, I info, D size, V visuals; O keeps the
// player's own options menu), and the About hook on the player's logo.

import { reveal } from '../back-end/bridge.js';
import { playing_song, show_cover } from '../cover/cover-well.js';
import { air_horn } from '../audio/air-horn.js';
import { show_about } from '../dialogs/about.js';
import { fill_layout } from '../layout/fill-layout.js';
import { show_notice, show_status } from '../top-bar/messages.js';
import { toggle_on_top } from '../mini/mini-strip.js';
import { in_mini_mode, keep_in_stage, size_setting } from '../layout/page-layout.js';
import { add_files, pick_folder_songs } from '../playlist/playlist-adding.js';
import { next_size, song_heading } from './player-menu-rules.js';
import { find_in_library } from '../playlist/playlist-controls.js';
import { inside_window, open_popup } from '../dialogs/popup-menu.js';
import { install_player_menu_escape } from './player-context-menus.js';
import { page_box } from '../layout/page-box.js';
import { ui_settings } from '../settings/settings.js';
import { send_to_picard } from '../tags/tag-editor.js';
import { edit_tags, remember_picard_paths } from '../tags/tag-follow-ups.js';
import { start_full_visuals } from '../visuals/visuals.js';
import { toggle_window } from './window-state.js';
import { apply_zoom } from '../layout/zoom.js';

const CLUTTER_TIPS = {
  o: 'O - Options menu',
  a: 'A - Always on top (keep the player above other windows)',
  i: 'I - Info on the song playing: lyrics, tags & art, its folder',
  d: 'D - Size: Fill > Normal > Double > Triple',
  v: 'V - Visuals full screen (right-click: visuals menu)',
};

function open_at(entries, x, y) {
  open_popup('ml-menu vel-eject', entries, (el) => {
    const { left, top } = inside_window(x, y, el.offsetWidth, el.offsetHeight, 2);
    Object.assign(el.style, { left: `${left}px`, top: `${top}px` });
  });
}

async function picard_for(path) {
  let sent;
  try {
    sent = await send_to_picard([path]);
  } catch (e) {
    show_status(String(e));
    return;
  }
  if (!sent) return;
  remember_picard_paths([path]);
  show_status('Sent to Picard - check the match, then Save there');
}

// The tag editor on the playing song; the cover is read again after a save.
export function edit_playing_song(page) {
  const song = playing_song();
  if (!song) {
    show_status('Nothing is playing');
    return;
  }
  edit_tags(page, [{ p: song.path }], () => show_cover(true));
}

// An item that needs a song has no action while nothing plays.
const needs = (song, entry, act) => ({ ...entry, disabled: !song, act: () => act(song.path) });

function eject_entries(page) {
  const song = playing_song();
  return [
    { label: 'Add files...', title: 'Add audio files to the end of the playlist', act: () => page.webamp && add_files(page.webamp) },
    {
      label: 'Add folder...',
      title: 'Add a whole folder to the end of the playlist',
      act: () => {
        show_status('Reading folder...');
        return page.webamp && add_files(page.webamp, pick_folder_songs);
      },
    },
    '-',
    needs(song, { label: 'Show in file manager', title: 'Open the folder of the song that is playing' },
      (path) => reveal(path).catch((e) => show_status(String(e)))),
    needs(song, { label: 'Find in library', title: 'Show the song that is playing in the library' },
      (path) => find_in_library(page, path)),
    needs(song, {
      label: 'More like this',
      title: 'Add songs that fit the one that is playing (kind of music, tempo, key, era) to the end of the playlist',
    }, (path) => page.library?.like_path?.(path)),
    needs(song, { label: 'Edit tags & art...', title: 'Title, artist, album, genre, year and cover of the song that is playing' },
      () => edit_playing_song(page)),
    needs(song, { label: 'Fix tags & art with Picard', title: 'Look the song that is playing up online in MusicBrainz Picard' },
      (path) => picard_for(path)),
    '-',
    { label: 'AIR HORN!', title: 'Bwaaa bwaaa bwaaaaaaa', cls: 'fun', act: () => air_horn() },
  ];
}

// Mini mode has no room for the lyrics panel: the switch still flips, and
// the notice says where the panel went.
function toggle_lyrics(page) {
  const open = page.lyrics?.toggle();
  if (open === undefined || !in_mini_mode()) return;
  show_notice(open ? 'Lyrics on - they show when you go back to the full window (FULL)' : 'Lyrics off');
}

function info_entries(page) {
  const song = playing_song();
  const heading = song
    ? { label: `\u266A ${song_heading(song.track, song.path)}`, title: song.path, disabled: true }
    : { label: 'Nothing is playing', disabled: true };
  return [
    heading,
    '-',
    { label: 'Lyrics', title: 'Show / hide the lyrics of the song playing', act: () => toggle_lyrics(page) },
    needs(song, { label: 'Edit tags & art...', title: 'Title, artist, album, genre, year and cover' }, () => edit_playing_song(page)),
    needs(song, { label: 'Show in file manager', title: "Open the song's folder" },
      (path) => reveal(path).catch((e) => show_status(String(e)))),
    needs(song, { label: 'Find in library', title: 'Show the song in the library' }, (path) => find_in_library(page, path)),
  ];
}

function set_bar_select(cls, value) {
  const select = document.querySelector(`#bar select.${cls}`);
  if (!select) return;
  select.value = String(value);
  select.dispatchEvent(new Event('change', { bubbles: true }));
}

function visuals_entries() {
  const rain = ui_settings.visMode === 'rain';
  const mark = (on) => (on ? '\u2713 ' : '  ');
  return [
    { label: 'Visuals full screen', title: 'Any key or mouse movement exits', act: () => start_full_visuals() },
    { label: 'Visuals window', title: 'Show / hide the Visuals window', act: () => toggle_window('milkdrop') },
    '-',
    { label: `${mark(!rain)}Show: visual presets`, act: () => set_bar_select('vm', 'milkdrop') },
    { label: `${mark(rain)}Show: Code Rain`, title: 'Falling green code that moves with the music', act: () => set_bar_select('vm', 'rain') },
  ];
}

function step_size(page) {
  if (page.webamp?.store.getState().display?.doubled) page.webamp.store.dispatch({ type: 'TOGGLE_DOUBLESIZE_MODE' });
  const [size, name] = next_size(size_setting());
  set_bar_select('size', size);
  if (size === 0) {
    for (const ms of [300, 800]) {
      setTimeout(() => {
        if (size_setting() !== 0 || in_mini_mode()) return;
        apply_zoom();
        fill_layout();
      }, ms);
    }
  } else {
    setTimeout(keep_in_stage, 300);
  }
  show_notice(`Size: ${name}`);
}

// The A button's own selected state, which the skin draws.
function mark_on_top() {
  document.querySelector('#webamp #button-a')?.classList.toggle('selected', ui_settings.onTop === true);
}

const CLUTTER = { 'button-a': 'a', 'button-i': 'i', 'button-d': 'd', 'button-v': 'v' };

function clutter_action(page, key, button) {
  const r = page_box(button);
  if (key === 'a') {
    toggle_on_top();
    setTimeout(() => {
      mark_on_top();
      show_notice(ui_settings.onTop === true ? 'Always on top' : 'Not on top any more');
    }, 50);
  } else if (key === 'i') {
    open_at(info_entries(page), r.right + 2, r.top);
  } else if (key === 'd') {
    step_size(page);
  } else if (key === 'v') {
    start_full_visuals();
  }
}

function clutter_target(e) {
  const button = e.target instanceof Element ? e.target.closest('#webamp #clutter-bar > div') : null;
  return button && CLUTTER[button.id] ? button : null;
}

function install_clutter_bar(page) {
  const tipped = new Set();
  addEventListener('mouseover', (e) => {
    const button = e.target instanceof Element ? e.target.closest('#webamp #clutter-bar > div') : null;
    const key = button?.id.replace('button-', '');
    if (!button || tipped.has(button) || !CLUTTER_TIPS[key]) return;
    tipped.add(button);
    button.title = CLUTTER_TIPS[key];
    mark_on_top();
  }, true);
  for (const type of ['mousedown', 'mouseup', 'click', 'contextmenu']) {
    addEventListener(type, (e) => {
      const button = clutter_target(e);
      if (!button) return;
      e.preventDefault();
      e.stopPropagation();
      const key = CLUTTER[button.id];
      if (type === 'click' && e.button === 0) clutter_action(page, key, button);
      if (type === 'contextmenu' && key === 'v') {
        const r = page_box(button);
        open_at(visuals_entries(), r.right + 2, r.top);
      }
    }, true);
  }
}

function install_eject(page) {
  addEventListener('click', (e) => {
    const button = e.target instanceof Element ? e.target.closest('#webamp #main-window #eject') : null;
    if (!button) return;
    e.preventDefault();
    e.stopPropagation();
    const r = page_box(button);
    open_at(eject_entries(page), r.left, r.bottom + 2);
  }, true);
}

function install_about_hook() {
  addEventListener('click', (e) => {
    if (!(e.target instanceof Element) || !e.target.closest('#webamp #main-window #about')) return;
    e.preventDefault();
    e.stopPropagation();
    show_about();
  }, true);
}

export function install_player_menus(page) {
  install_player_menu_escape();
  install_eject(page);
  install_clutter_bar(page);
  install_about_hook();
}
