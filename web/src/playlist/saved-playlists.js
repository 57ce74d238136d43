// Saved playlists: JSON files in the DJ program's playlists folder, read and
// written only through `pl_list`, `pl_save` and `pl_load`, so that the player
// and the DJ program see the same lists. The entries they hold, the save,
// load and add-to dialogs, and adding songs to a saved playlist.

import { exists, file_name, pl_list, pl_load, pl_save, strip_extension } from '../back-end/bridge.js';
import { confirm_dialog, dialog_button, open_dialog } from '../dialogs/dialogs.js';
import { show_notice } from '../top-bar/messages.js';
import { linked_library, plural } from './playlist.js';
import { song_from_path } from './playlist-adding.js';
import { clear_playlist, songs_with_paths } from './playlist-editing.js';

const MAX_NAME_CHARS = 60;
const GONE = "that playlist isn't there any more";

// The name of the last saved or loaded playlist, offered when saving.
let last_name = '';

const songs_text = (n) => plural(n, 'song');
const quoted = (name) => `"${name}"`;

// ---------------------------------------------------------------------------
// Names

// The back end's file-safe form of a typed name: letters and numbers of every
// script, the blank, "-" and "_" stay, everything else becomes "_", then
// blanks are trimmed from both ends.
function sanitize_playlist_name(name) {
  let out = '';
  for (const ch of String(name)) out += /^[\p{Alphabetic}\p{Nd}\p{Nl}\p{No} _-]$/u.test(ch) ? ch : '_';
  return out.replace(/^ +| +$/g, '');
}

// The name `pl_save` stores a typed name under: sanitised, then cut to 60
// characters.
export function stored_playlist_name(name) {
  return Array.from(sanitize_playlist_name(name)).slice(0, MAX_NAME_CHARS).join('');
}

// The saved name that saving under `typed` would write over, or undefined.
export function saved_name_for(typed, names) {
  const stored = stored_playlist_name(typed).toLowerCase();
  return names.find((n) => n.toLowerCase() === stored);
}

// ---------------------------------------------------------------------------
// Entries (`PlaylistFileEntry`)

function entry(path, name, duration) {
  const e = { path, name, played: false };
  if (Number.isFinite(duration) && duration > 0) e.dur = Math.round(duration);
  return e;
}

function entry_name(artist, title) {
  return artist ? `${artist} - ${title}` : title;
}

export function song_entry(track, path) {
  const title = track.title || track.defaultName || file_name(path);
  return entry(path, entry_name(track.artist, title), track.duration);
}

// A library row as an entry, named as the player names the row's song.
export function row_entry(row) {
  return entry(row.p, entry_name(row.a, row.t || strip_extension(file_name(row.p))), row.d);
}

function playlist_entries(webamp) {
  return songs_with_paths(webamp).map(({ track, path }) => song_entry(track, path));
}

// The highlighted songs in list order, or all songs when none is highlighted.
export function selected_entries(webamp) {
  const selected = new Set(webamp.store.getState().playlist.selectedTracks);
  const songs = songs_with_paths(webamp);
  const picked = songs.filter((s) => selected.has(s.id));
  return (picked.length ? picked : songs).map(({ track, path }) => song_entry(track, path));
}

// A saved playlist's elements as read; throws a sentence when the text is
// not a JSON array.
export function parse_playlist(text) {
  let value;
  try {
    value = JSON.parse(text);
  } catch (e) {
    throw e.message;
  }
  if (!Array.isArray(value)) throw 'it is not a list of songs';
  return value;
}

// The elements the player can use: objects with a text `path` that is not empty.
export function usable_entries(elements) {
  return elements.filter((e) => e !== null && typeof e === 'object' && typeof e.path === 'string' && e.path);
}

async function saved_names() {
  try {
    return await pl_list();
  } catch {
    return [];
  }
}

// ---------------------------------------------------------------------------
// Adding to a saved playlist

// Adds the entries to the saved playlist `name` (a new one when there is
// none), each path once and none that is in it already. Only a playlist
// that is not there counts as empty: one that cannot be read is left alone,
// and what it holds is written back as read, entries the player ignores too.
// Answers whether it saved.
export async function append_to_saved(name, entries) {
  if (!entries.length) return false;
  let old;
  try {
    old = parse_playlist(await pl_load(name));
  } catch (e) {
    if (e !== GONE) {
      show_notice(`Couldn't read that playlist: ${e}`, 'err');
      return false;
    }
    old = [];
  }
  const have = new Set(usable_entries(old).map((e) => e.path.toLowerCase()));
  const added = [];
  for (const e of entries) {
    const key = e.path.toLowerCase();
    if (have.has(key)) continue;
    have.add(key);
    added.push(e);
  }
  let stored;
  try {
    stored = await pl_save(name, JSON.stringify([...old, ...added]));
  } catch (e) {
    show_notice(`Couldn't save the playlist: ${e}`, 'err');
    return false;
  }
  const skipped = entries.length - added.length;
  show_notice(`Added ${songs_text(added.length)} to ${quoted(stored)}${skipped ? ` (${skipped} already in it)` : ''}`);
  linked_library()?.load_lists();
  return true;
}

// ---------------------------------------------------------------------------
// The dialogs

function note(text) {
  const el = document.createElement('div');
  el.className = 'te-note';
  el.textContent = text;
  return el;
}

function name_field(label, value, placeholder = '') {
  const row = document.createElement('label');
  row.className = 'te-field';
  const input = document.createElement('input');
  input.type = 'text';
  input.maxLength = MAX_NAME_CHARS;
  input.value = value;
  input.placeholder = placeholder;
  input.spellcheck = false;
  row.append(label, input);
  return { row, input };
}

// A list of saved names; `on_pick` runs at a click, `on_choose` at a double-click.
function name_list(names, { on_pick, on_choose = () => {} }) {
  const list = document.createElement('div');
  list.className = 'te-list';
  let marked = null;
  const items = names.map((name) => {
    const item = document.createElement('div');
    item.className = 'te-item';
    item.tabIndex = 0;
    item.textContent = name;
    item.addEventListener('click', () => {
      mark(item);
      on_pick(name);
    });
    item.addEventListener('dblclick', () => on_choose(name));
    list.append(item);
    return item;
  });
  function mark(item) {
    if (marked) marked.classList.remove('on');
    marked = item;
    if (item) item.classList.add('on');
  }
  return { list, unmark: () => mark(null), items };
}

function today_utc() {
  return new Date().toISOString().slice(0, 10);
}

// "SAVE PLAYLIST": the playlist under a name, asking before it writes over
// a saved one.
export async function save_playlist_dialog(webamp) {
  const count = playlist_entries(webamp).length;
  if (!count) {
    show_notice('The playlist is empty - nothing to save', 'warn');
    return;
  }
  const names = await saved_names();
  const dialog = open_dialog('SAVE PLAYLIST');
  const field = name_field('Name', last_name || `set-${today_utc()}`);
  dialog.body.append(field.row, note(`${songs_text(count)} · Dravik sees it too`));
  if (names.length) {
    const { list } = name_list(names, { on_pick: (name) => { field.input.value = name; } });
    dialog.body.append(note('Saved playlists (click one to save over it):'), list);
  }
  const cancel = dialog_button('CANCEL');
  const save = dialog_button('SAVE');
  dialog.buttons.append(cancel, save);
  cancel.addEventListener('click', dialog.close);

  let saving = false;
  async function do_save() {
    const name = field.input.value.trim();
    if (!name) {
      field.input.focus();
      return;
    }
    if (saving) return;
    saving = true;
    const over = saved_name_for(name, names);
    if (over !== undefined && !(await confirm_dialog('SAVE PLAYLIST',
      `A playlist called ${quoted(name)} is already saved. Save over it?`, 'Save over it'))) {
      saving = false;
      field.input.focus();
      return;
    }
    try {
      // Saving over a playlist writes its own file: the names match without
      // regard to case, and on Linux "mix" beside "Mix" would be a second one.
      const stored = await pl_save(over ?? name, JSON.stringify(playlist_entries(webamp)));
      last_name = stored;
      dialog.close();
      show_notice(`Saved playlist ${quoted(stored)} (${songs_text(count)})`);
      linked_library()?.load_lists();
    } catch (e) {
      show_notice(`Couldn't save the playlist: ${e}`, 'err');
    } finally {
      saving = false;
    }
  }
  save.addEventListener('click', do_save);
  field.input.addEventListener('keydown', (e) => {
    if (e.key !== 'Enter') return;
    // The question takes the focus at once: the rest of this key press
    // must not answer it.
    e.preventDefault();
    do_save();
  });
  field.input.focus();
  field.input.select();
}

// Reads a saved playlist for loading: its usable entries and those whose
// files exist here (all of them when that cannot be checked).
export async function read_for_loading(name) {
  const entries = usable_entries(parse_playlist(await pl_load(name)));
  let present = entries;
  try {
    const found = await exists(entries.map((e) => e.path));
    present = entries.filter((_, i) => found[i] === true);
  } catch {
    // Counted as present: the songs show up missing when they play.
  }
  return { entries, present };
}

// Puts a read playlist into the player: `replace` first clears it (a playing
// song finishes); then the notice.
export function load_into_player(webamp, name, { entries, present }, replace) {
  if (replace) clear_playlist(webamp);
  webamp.appendTracks(present.map((e) => song_from_path(e.path, { d: e.dur })));
  last_name = name;
  const missing = entries.length - present.length;
  const tail = missing ? ` - ${missing} not found on this computer` : '';
  show_notice(`${replace ? 'Loaded' : 'Added'} ${quoted(name)}: ${songs_text(present.length)}${tail}`, missing ? 'warn' : 'ok');
}

// "LOAD PLAYLIST": replaces the playlist with a saved one or adds it to the end.
export async function load_playlist_dialog(webamp) {
  const names = await saved_names();
  if (!names.length) {
    show_notice('No saved playlists yet - right-click the playlist > Save playlist', 'warn');
    return;
  }
  const dialog = open_dialog('LOAD PLAYLIST');
  let picked = null;
  const cancel = dialog_button('CANCEL');
  const add = dialog_button('ADD TO END');
  const replace = dialog_button('REPLACE');
  add.disabled = true;
  replace.disabled = true;

  let busy = false;
  async function load(is_replace) {
    if (picked === null || busy) return;
    busy = true;
    const name = picked;
    try {
      let read;
      try {
        read = await read_for_loading(name);
      } catch (e) {
        show_notice(`Couldn't read that playlist: ${e}`, 'err');
        return;
      }
      if (!read.present.length) {
        show_notice(`None of the ${read.entries.length} songs in ${quoted(name)} were found on this computer`, 'warn');
        return;
      }
      dialog.close();
      load_into_player(webamp, name, read, is_replace);
    } finally {
      busy = false;
    }
  }

  const { list, items } = name_list(names, {
    on_pick: (name) => {
      picked = name;
      add.disabled = false;
      replace.disabled = false;
    },
    on_choose: (name) => {
      picked = name;
      load(true);
    },
  });
  dialog.body.append(note('Pick a playlist:'), list);
  dialog.buttons.append(cancel, add, replace);
  cancel.addEventListener('click', dialog.close);
  add.addEventListener('click', () => load(false));
  replace.addEventListener('click', () => load(true));
  items[0]?.focus();
}

// "ADD TO A PLAYLIST": the entries into a saved playlist or a new one.
export async function add_to_saved_dialog(entries) {
  if (!entries.length) {
    show_notice('Nothing to add - the playlist is empty', 'warn');
    return;
  }
  const names = await saved_names();
  const dialog = open_dialog('ADD TO A PLAYLIST');
  const field = name_field('New playlist', '', 'type a name for a new one');
  dialog.body.append(note(songs_text(entries.length)), field.row);
  let picked = null;
  let busy = false;
  async function add() {
    const typed = field.input.value.trim();
    const target = typed || picked;
    if (!target || busy) {
      field.input.focus();
      return;
    }
    busy = true;
    try {
      // A typed name is compared as `pl_save` will store it: "a:b" extends a
      // saved "a_b" rather than writing a new "a_b" over it.
      const name = typed ? saved_name_for(typed, names) ?? typed : picked;
      if (await append_to_saved(name, entries)) dialog.close();
    } finally {
      busy = false;
    }
  }
  const chooser = names.length
    ? name_list(names, {
      on_pick: (name) => {
        picked = name;
        field.input.value = '';
      },
      on_choose: (name) => {
        picked = name;
        field.input.value = '';
        add();
      },
    })
    : null;
  if (chooser) dialog.body.append(note('...or add to a saved one:'), chooser.list);
  field.input.addEventListener('input', () => {
    picked = null;
    chooser?.unmark();
  });
  field.input.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') add();
  });
  const cancel = dialog_button('CANCEL');
  const ok = dialog_button('ADD');
  dialog.buttons.append(cancel, ok);
  cancel.addEventListener('click', dialog.close);
  ok.addEventListener('click', add);
  field.input.focus();
}

// The player's LIST menu saves and loads through these dialogs instead of
// its own file dialogs.
export function take_over_list_menu(webamp) {
  addEventListener('click', (e) => {
    const target = e.target instanceof Element ? e.target : null;
    const save = target?.closest('#webamp #playlist-list-menu .save-list');
    const load = target?.closest('#webamp #playlist-list-menu .load-list');
    if (!save && !load) return;
    e.preventDefault();
    e.stopPropagation();
    if (save) save_playlist_dialog(webamp);
    else load_playlist_dialog(webamp);
  }, true);
}
