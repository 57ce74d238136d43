// Our own skins and the user's: what a stored skin value means, the built-in
// themes with the 4x sheet set of each, the skin files of the skins folders,
// and the skin the player starts with. The player never shows its library's
// own default skin: every start falls back to our base skin.
import HD_SPRITE_TABLE from 'velmo:hd-sprite-table';
import { SKIN_ASSETS } from '../skins/index.js';
import { file_name, listSkins, song_url, strip_extension } from './bridge.js';
import { THEMES } from './skin-themes.js';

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
export async function list_user_skins({ list_skins = listSkins, url_of = song_url } = {}) {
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
