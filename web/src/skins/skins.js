// Our own skins and the user's: what a stored skin value means, the built-in
// themes with the 4x sheet set of each, the skin files of the skins folders,
// and the skin the player starts with. The player never shows its library's
// own default skin: every start falls back to our base skin.
import BASE_SKIN_PARSE from 'velmo:base-skin-parse';
import HD_SPRITE_TABLE from 'velmo:hd-sprite-table';
import { SKIN_ASSETS } from '../../skins/index.js';
import { file_name, list_skins as list_skin_files, song_url, strip_extension } from '../back-end/bridge.js';
import { set_setting, ui_settings } from '../settings/settings.js';
import { schedule_fill_layout, snap_stack } from '../layout/fill-layout.js';
import { apply_readable_text } from './skin-colours.js';
import { last_skin_refused, load_skin } from './skin-failures.js';
import { ship_parse } from './skin-cache.js';
import { read_capped, said_too_large, too_large } from './skin-download.js';
import { SKIN_LIMITS } from './skin-vetting.js';
import { theme_icon_rules } from './skin-icons.js';
import { THEME_KEYS, THEMES } from './skin-themes.js';

const THEME_PREFIX = 'vel:';

// "NEON GRID" -> "Neon Grid": each blank-separated word keeps its first
// letter and lower-cases the rest.
export function title_case(text) {
  return text.split(' ').map((word) => word.slice(0, 1) + word.slice(1).toLowerCase()).join(' ');
}

// The built-in skins by theme id, in the themes' order: name, url, hd (the
// sheet set: `map`, the sprite table, and `sheets`, name -> url) and info
// (title and colours). A theme whose skin file is missing is left out.
export function make_registry(themes, assets, map) {
  const registry = new Map();
  for (const theme of themes) {
    const files = assets[theme.id];
    if (!files?.url) continue;
    registry.set(theme.id, {
      name: title_case(theme.title),
      url: files.url,
      hd: { map, sheets: files.sheets },
      info: { title: theme.title, colors: theme.colors },
    });
  }
  return registry;
}

export const BUILTIN_SKINS = make_registry(THEMES, SKIN_ASSETS, HD_SPRITE_TABLE);
export const BASE_SKIN = { url: SKIN_ASSETS.base.url, hd: { map: HD_SPRITE_TABLE, sheets: SKIN_ASSETS.base.sheets } };
ship_parse(SKIN_ASSETS.base.url, BASE_SKIN_PARSE);

// The theme id a skin value names ("vel:neon" -> "neon"), or null.
export function theme_id(value) {
  return typeof value === 'string' && value.startsWith(THEME_PREFIX) ? value.slice(THEME_PREFIX.length) : null;
}

// The base skin (empty value) and the themes the registry holds are ours;
// every other value is a foreign skin file.
export function is_own_skin(value, registry = BUILTIN_SKINS) {
  if (value === '' || value === undefined || value === null) return true;
  const id = theme_id(value);
  return id !== null && registry.has(id);
}

// A skin file's name: the text after the last "\" or "/" less its extension.
export function skin_name(path) {
  return strip_extension(file_name(path));
}

// The skin files of the skins folders as { path, url, name }; empty when
// the back end cannot list them.
export async function list_user_skins({ list_skins = list_skin_files, url_of = song_url } = {}) {
  try {
    const paths = await list_skins();
    if (!Array.isArray(paths)) return [];
    return paths.filter((p) => typeof p === 'string').map((path) => ({ path, url: url_of(path), name: skin_name(path) }));
  } catch {
    return [];
  }
}

// The player's first skin for the stored value: a listed skin file, else
// the stored theme, else the base skin (also for the empty value and for a
// file the folders no longer hold).
export function initial_skin(value, skins, { registry = BUILTIN_SKINS, base = BASE_SKIN } = {}) {
  const listed = value ? skins.find((s) => s.path === value) : undefined;
  if (listed) return { url: listed.url };
  const theme = registry.get(theme_id(value));
  return { url: theme ? theme.url : base.url };
}

// The stored skin the start judges by how long its load takes (skin-start.js):
// a skin file from outside that the skins folders list, else empty. Our own
// skins ship with the program, and a file no longer listed is not loaded.
export function judged_start_skin(value, skins, { registry = BUILTIN_SKINS } = {}) {
  return !is_own_skin(value, registry) && skins.some((s) => s.path === value) ? value : '';
}

// The sheet set of a stored skin value: the base set for the base skin, the
// theme's set for a built-in theme, none for a skin file.
export function hd_sheet_set(value, { registry = BUILTIN_SKINS, base = BASE_SKIN } = {}) {
  if (value === '' || value === undefined || value === null) return base.hd;
  return registry.get(theme_id(value))?.hd ?? null;
}

// True when a skin file's bytes, read as Latin-1 and lower-cased, name no
// gen.bmp at the start or after a character other than a-z, 0-9 and _ (the
// zip's entry names are stored as plain text, so it needs no unpacking). The
// bytes are searched as they are: a text made of a skin's megabytes held the
// page for seconds.
const GEN_BMP = [...'gen.bmp'].map((c) => c.charCodeAt(0));
const lower = (b) => (b >= 0x41 && b <= 0x5a ? b + 0x20 : b);
const name_byte = (b) => (b >= 0x61 && b <= 0x7a) || (b >= 0x30 && b <= 0x39) || b === 0x5f;

export function lacks_gen_bmp(bytes) {
  const last = bytes.length - GEN_BMP.length;
  for (let i = 0; i <= last; i++) {
    if (lower(bytes[i]) !== GEN_BMP[0] || (i > 0 && name_byte(lower(bytes[i - 1])))) continue;
    let k = 1;
    while (k < GEN_BMP.length && lower(bytes[i + k]) === GEN_BMP[k]) k++;
    if (k === GEN_BMP.length) return false;
  }
  return true;
}

let gen_missing = false;

// Whether the skin last probed lacks the visuals-window bitmap.
export function skin_gen_missing() {
  return gen_missing;
}

// No skin is larger than the limit: the load refuses it, and the probe
// reads none of it.
async function fetch_bytes(url) {
  if (await said_too_large(fetch, url)) throw too_large(SKIN_LIMITS.file_bytes);
  const response = await fetch(url);
  if (!response.ok) {
    response.body?.cancel().catch(() => {});
    throw new Error(`HTTP ${response.status}`);
  }
  return new Uint8Array(await (await read_capped(response)).arrayBuffer());
}

// Sets (and answers) the flag for a skin value: our skins all have the
// bitmap; a skin file is read whole through its media URL. Any failure
// counts as having it.
export async function probe_gen_bmp(value, { read = fetch_bytes, url_of = song_url } = {}) {
  gen_missing = false;
  if (!value || value === '__base' || value.startsWith(THEME_PREFIX)) return gen_missing;
  try {
    gen_missing = lacks_gen_bmp(await read(url_of(value)));
  } catch {
    gen_missing = false;
  }
  return gen_missing;
}

const REFRESH = '__refresh';

// The SKIN select's choices as [value, label]: the base skin, the themes,
// the skin files, then a re-read of the skins folders.
export function skin_menu_entries(user_skins, registry = BUILTIN_SKINS) {
  return [
    ['', 'VELMO'],
    ...[...registry].map(([id, skin]) => [THEME_PREFIX + id, `VELMO ${skin.name}`]),
    ...user_skins.map((s) => [s.path, s.name]),
    [REFRESH, '(re-read Skins folder)'],
  ];
}

// Shows a skin value in the select when it offers it, else the base skin.
function show_choice(select, value) {
  select.value = value !== REFRESH && [...select.options].some((o) => o.value === value) ? value : '';
}

// Rebuilds the SKIN select from a fresh listing of the skins folders and
// makes choose_skin its change handler. Values and labels are set as
// properties: a file name is text, never markup. The select shows the stored
// skin when it offers it, else the base skin.
export async function fill_skin_menu(select, { list = list_user_skins, stored = () => ui_settings.skin } = {}) {
  if (!select) return;
  const entries = skin_menu_entries(await list());
  select.replaceChildren(...entries.map(([value, label]) => new Option(label, value)));
  show_choice(select, stored() ?? '');
  select.onchange = () => choose_skin(select);
}

let skin_player = () => null;

// The player that choose_skin loads skins into.
export function link_skin_player(get_player) {
  skin_player = get_player;
}

// The skin file a value loads: a theme's, a skin file's media URL, else the base skin.
export function skin_url(value, { registry = BUILTIN_SKINS, base = BASE_SKIN, url_of = song_url } = {}) {
  const theme = registry.get(theme_id(value));
  if (theme) return theme.url;
  return value ? url_of(value) : base.url;
}

// The name a skin value is shown under: a skin file's name, else its entry
// in the SKIN select.
export function skin_label(value, registry = BUILTIN_SKINS) {
  const theme = registry.get(theme_id(value));
  if (theme) return `VELMO ${theme.name}`;
  return value ? skin_name(value) : 'VELMO';
}

// The skin value the player is loading or shows, which the HD engine cuts
// its sheets for: a chosen skin is stored only once it shows, but the
// engine redraws as soon as the library writes its sprites.
let in_player = null;

export function skin_in_player() {
  return in_player ?? ui_settings.skin;
}

// The start-up put the base skin in the stored skin's place for this start.
export function showing_base_skin() {
  in_player = '';
}

let choices = 0;

// The SKIN select's change handler. A skin is stored as the choice only once
// it shows: one the library refuses leaves the current skin, the stored
// choice and the select as they were, so a bad file never comes back at the
// next start. Of choices made while one loads, the last one counts. The
// own-skin look changes with the sprites, once the player has the new skin.
// The HD engine follows by itself: it sees the library rewrite its skin.
export async function choose_skin(select) {
  const value = select.value;
  if (value === REFRESH) {
    await fill_skin_menu(select);
    return;
  }
  const choice = ++choices;
  const previous = ui_settings.skin ?? '';
  await probe_gen_bmp(value);
  const player = skin_player();
  if (player) {
    const showing = in_player;
    in_player = value;
    const shown = await load_skin(skin_label(value), () => player.setSkinFromUrl(skin_url(value)), () => player.skinIsLoaded());
    if (choice !== choices) return;
    in_player = shown ? null : showing;
    if (!shown) {
      show_choice(select, previous);
      await probe_gen_bmp(previous);
      return;
    }
  }
  set_setting('skin', value);
  apply_skin_look(value);
}

// A skin file dropped on the player is tried on, as the player library
// tries one: vetted and reported as a skin chosen in SKIN, shown while it
// is the last skin asked for, but not stored as the choice, so the next
// start shows the chosen skin again. One the library refuses leaves the
// skin on show.
export async function try_skin_file(path) {
  const player = skin_player();
  if (!player) return;
  const choice = ++choices;
  await probe_gen_bmp(path);
  const showing = in_player;
  in_player = path;
  const shown = await load_skin(skin_label(path), () => player.setSkinFromUrl(skin_url(path)), () => player.skinIsLoaded());
  if (choice !== choices) return;
  if (shown) {
    apply_skin_look(path);
    return;
  }
  in_player = showing;
  await probe_gen_bmp(showing ?? ui_settings.skin ?? '');
}

// The player was created with the stored skin; when the library could not
// load it, the base skin takes its place. A file it refused (changed or
// damaged since it was chosen) is forgotten; one that could not be read is
// kept for the next start.
export async function fall_back_to_base_skin(player, { base = BASE_SKIN } = {}) {
  const refused = last_skin_refused();
  await load_base_skin(player, { base });
  if (refused) set_setting('skin', '');
}

export function load_base_skin(player, { base = BASE_SKIN } = {}) {
  return load_skin('VELMO', () => player.setSkinFromUrl(base.url), () => player.skinIsLoaded());
}

// The own-skin look of a stored value: the compact chrome (body class
// `velc`) for our skins, the compact equalizer's picture, a theme's colours
// and title and its button icons; then the windows are laid out again for
// the chrome's heights.
export function apply_skin_look(value = ui_settings.skin, { registry = BUILTIN_SKINS, base = BASE_SKIN } = {}) {
  const root = document.documentElement;
  document.body.classList.toggle('velc', is_own_skin(value, registry));
  const theme = registry.get(theme_id(value));
  root.style.setProperty('--eqc', `url("${(theme ?? base).hd.sheets.EQC}")`);
  for (const key of THEME_KEYS) {
    if (theme) root.style.setProperty(`--ac-${key}`, theme.info.colors[key]);
    else root.style.removeProperty(`--ac-${key}`);
  }
  apply_readable_text(root);
  if (theme) root.style.setProperty('--vel-title', JSON.stringify(theme.info.title));
  else root.style.removeProperty('--vel-title');
  let icons = document.getElementById('vel-theme-icons');
  if (theme) {
    if (!icons) {
      icons = document.createElement('style');
      icons.id = 'vel-theme-icons';
      document.head.appendChild(icons);
    }
    icons.textContent = theme_icon_rules(theme.info.colors);
  } else {
    icons?.remove();
  }
  schedule_fill_layout();
  setTimeout(snap_stack, 50);
}
