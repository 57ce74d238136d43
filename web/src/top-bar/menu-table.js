// The top bar's six menus as one table: each item's text, tooltip, place in
// its panel, state mark and action, and whether using it closes its menu.
// Actions are named here and done in menus.js; marks and shown values read
// the settings object they are given.
//
// An entry of a menu's `items` is an item, { row: [items] } for items side by
// side, { hr: true } for a rule or { sub: text } for a sub-heading. An item is
// a button ({ text }) or a select ({ select, choices: [[value, label]...],
// shows(settings) }); `cls` is a class other parts of the page find it by,
// `mark(settings)` makes it a switch, `arg` is handed to its action and `w`
// names the player window a window button stands for. SKIN alone has no
// action: the skins area fills it and handles its changes.

import { MAKER_HOST, SKIN_ARCHIVE_HOST } from './web-addresses.js';

const BACKDROPS = ['off', 'aurora', 'stars', 'clouds', 'water'];

export const CLEAR_ARM_MS = 4000;
export const CLEAR_TEXT = 'CLEAR PLAYLIST';
export const ARMED_TEXT = 'PRESS AGAIN TO CLEAR';
// Short enough for the status line beside the bar's buttons.
export const GET_SKINS_STATUS = 'Put the .wsz in OPEN SKINS FOLDER, then pick it in SKIN';

const seconds = (n) => [n, `${n}s`];
const minutes = (n) => [n, `${n} min`];

export const MENUS = [
  {
    name: 'PLAYLIST',
    tip: "Add, save, load, highlight, remove, sort - everything the playlist's little ADD / REM / SEL / MISC / LIST buttons did",
    items: [
      { row: [
        { text: '+ FILES', tip: 'Add audio files to the playlist', action: 'add_files', closes: true, cls: 'files' },
        { text: '+ FOLDER', tip: 'Add a whole folder to the playlist', action: 'add_folder', closes: true },
      ] },
      { row: [
        { text: 'SAVE...', tip: 'Save the playlist under a name (Ctrl+S) - Dravik sees it too', action: 'save_playlist', closes: true },
        { text: 'LOAD...', tip: "Load a saved playlist - yours or Dravik's", action: 'load_playlist', closes: true },
      ] },
      {
        text: 'ADD TO A SAVED PLAYLIST...',
        tip: 'Add the highlighted songs (none highlighted = the whole playlist) to a saved playlist, or to a new one',
        action: 'add_to_saved',
        closes: true,
      },
      { hr: true },
      { sub: 'HIGHLIGHT' },
      { row: [
        { text: 'ALL', tip: 'Highlight every song in the playlist', action: 'highlight', arg: 'SELECT_ALL', closes: true },
        { text: 'NONE', tip: 'Highlight nothing', action: 'highlight', arg: 'SELECT_ZERO', closes: true },
        { text: 'INVERT', tip: 'Swap: the highlighted songs off, the others on', action: 'highlight', arg: 'INVERT_SELECTION', closes: true },
      ] },
      {
        text: 'REMOVE HIGHLIGHTED',
        tip: 'Take the highlighted songs out of the playlist (Del) - the one playing finishes first',
        action: 'remove_highlighted',
        closes: true,
      },
      { text: 'KEEP ONLY HIGHLIGHTED', tip: 'Keep only the highlighted songs and take out the rest', action: 'keep_only', closes: true },
      {
        text: 'REMOVE DOUBLES',
        tip: 'Take out songs that are in the playlist more than once (one copy stays)',
        action: 'remove_doubles',
        closes: true,
      },
      {
        text: 'REMOVE MISSING FILES',
        tip: "Take out songs whose file isn't on this computer any more",
        action: 'remove_missing',
        closes: true,
      },
      { hr: true },
      { sub: 'ORDER' },
      { row: [
        { text: 'ARTIST', tip: 'Sort by artist, then title', action: 'sort', arg: 'artist', closes: true },
        { text: 'TITLE', tip: 'Sort by song title', action: 'sort', arg: 'title', closes: true },
        { text: 'FILE', tip: 'Sort by folder and file name', action: 'sort', arg: 'file', closes: true },
      ] },
      { row: [
        { text: 'REVERSE', tip: 'Turn the playlist upside down', action: 'reverse', closes: true },
        {
          text: 'SHUFFLE',
          tip: 'Shuffle the songs still to come - the playing one stays where it is (S)',
          action: 'shuffle',
          closes: true,
        },
      ] },
      { hr: true },
      // Closes on its second press only; the action closes it then.
      { text: CLEAR_TEXT, tip: 'Empty the playlist - press twice. The song playing finishes first', action: 'clear', closes: false },
    ],
  },
  {
    name: 'PLAY',
    tip: 'Crossfade, auto level, phone and music server',
    items: [
      {
        select: 'XFADE',
        tip: 'Overlap the end of each track with the start of the next. Off = gapless: each song starts the instant the last one ends (live albums, DJ mixes)',
        choices: [[0, 'off (gapless)'], ...[2, 3, 4, 5, 6, 8, 10, 12].map(seconds)],
        shows: (s) => s.xfade,
        action: 'xfade',
        closes: false,
      },
      {
        text: 'AUTO LEVEL',
        tip: "Auto level: every song plays at about the same loudness (quiet songs up, loud ones down, never clipping) - the same as Dravik's. Each song is measured once, the first time it plays",
        mark: (s) => s.autoLevel !== false,
        action: 'auto_level',
        closes: false,
      },
      {
        select: 'SLEEP',
        tip: 'Sleep timer: the music fades out softly and stops after this long (or at the end of the song playing)',
        choices: [[0, 'off'], ...[15, 30, 45, 60, 90].map(minutes), [-1, 'end of song']],
        // Never stored: every start begins at "off".
        shows: () => 0,
        action: 'sleep',
        closes: false,
        cls: 'slp',
      },
      { hr: true },
      {
        text: 'REVUV OZOZUZ...',
        tip: 'Play the music library of a VELMO ORBA on another computer (same network)',
        action: 'server_panel',
        closes: true,
      },
    ],
  },
  {
    name: 'WINDOWS',
    tip: 'Player windows, size, on top',
    items: [
      { row: [
        { text: 'MAIN', tip: 'Main player window (reopen it here if you closed it)', action: 'toggle_window', arg: 'main', w: 'main', closes: false },
        { text: 'EQ', tip: 'Equalizer window (Alt+G)', action: 'toggle_window', arg: 'equalizer', w: 'equalizer', closes: false },
        { text: 'PL', tip: 'Playlist window (Alt+E)', action: 'toggle_window', arg: 'playlist', w: 'playlist', closes: false },
        {
          text: 'LYRICS',
          tip: 'Lyrics: from this computer (.lrc beside the song or in its tags), GET once online, or your own lyrics site',
          action: 'lyrics',
          closes: false,
        },
        { text: 'VISUALS', tip: 'Visuals window - right-click it for presets', action: 'toggle_window', arg: 'milkdrop', w: 'milkdrop', closes: false },
      ] },
      {
        select: 'SIZE',
        tip: 'Player size. Fill = the player fills its part of the window and scales with it. Normal = like the original. The others make every skin pixel exactly 1, 2 or 3 screen pixels',
        choices: [[0, 'Fill'], [-1, 'Normal'], [1, 'Sharp'], [2, 'Double'], [3, 'Triple']],
        shows: (s) => s.size ?? -1,
        action: 'size',
        closes: false,
        cls: 'size',
      },
      { text: 'ON TOP', tip: 'Keep VELMO above other windows', mark: (s) => s.onTop === true, action: 'on_top', closes: false, cls: 'top' },
    ],
  },
  {
    name: 'LOOK',
    tip: 'Skin, HD, clear text, backdrop',
    items: [
      {
        select: 'SKIN',
        tip: `Skins: put .wsz files in the Skins folder. Thousands are free at ${SKIN_ARCHIVE_HOST}`,
        // Its choices, shown value and change handler come from the skins area.
        choices: [],
        shows: () => undefined,
        closes: false,
        cls: 'skin',
      },
      { row: [
        { text: 'OPEN SKINS FOLDER', tip: 'Open the Skins folder - put downloaded .wsz skins here', action: 'open_skins_folder', closes: true },
        {
          text: 'GET SKINS',
          tip: `Opens ${SKIN_ARCHIVE_HOST} in your browser - free .wsz skins made by other people. They belong to their authors: for your own use, not for sale or sharing.`,
          action: 'get_skins',
          closes: true,
        },
      ] },
      {
        text: 'HD',
        tip: 'HD: every skin is redrawn at 4x with a pixel-art upscaler, so it stays crisp when the player is scaled up',
        mark: (s) => s.hd !== false,
        action: 'hd',
        closes: false,
      },
      {
        text: 'CLEAR TEXT',
        tip: "Song title and playlist in a smooth, easy-to-read font instead of the skin's pixel font",
        mark: (s) => s.clearText !== false,
        action: 'clear_text',
        closes: false,
      },
      {
        select: 'TEXT SIZE',
        tip: 'Bigger or smaller text in the whole window - library, playlist and menus (the player windows refit)',
        choices: [0.8, 0.9, 1, 1.1, 1.25, 1.5, 1.75].map((k) => [k, `${Math.round(k * 100)}%`]),
        shows: (s) => s.textSize ?? 1,
        action: 'text_size',
        closes: false,
      },
      {
        select: 'BACK',
        tip: "Animated scene behind the player, in the skin's colours, moving with the music",
        choices: [['off', 'off'], ['aurora', 'Aurora'], ['stars', 'Starfield'], ['clouds', 'Clouds'], ['water', 'Water']],
        shows: (s) => (BACKDROPS.includes(s.backdrop) ? s.backdrop : 'off'),
        action: 'backdrop',
        closes: false,
      },
    ],
  },
  {
    name: 'VISUALS',
    tip: 'Visual presets or Code Rain, screensaver',
    items: [
      {
        select: 'VIS',
        tip: 'What the visuals show: visual presets, or Code Rain (falling green code that moves with the music). Used by VISUALS, SAVER and the Visuals window',
        choices: [['milkdrop', 'Presets'], ['rain', 'Code Rain']],
        shows: (s) => (s.visMode === 'rain' ? 'rain' : 'milkdrop'),
        action: 'vis_mode',
        closes: false,
        cls: 'vm',
      },
      {
        select: 'SAVER',
        tip: 'Start the visuals full screen after this long with no keyboard or mouse use, while music plays',
        choices: [[0, 'off'], ...[1, 2, 5, 10, 15, 30, 60].map(minutes)],
        shows: (s) => s.saverMin,
        action: 'saver',
        closes: false,
      },
    ],
  },
  {
    name: 'HELP',
    tip: 'About, send an idea, updates',
    items: [
      { text: 'USER MANUAL', tip: 'The illustrated user manual', action: 'manual', closes: true },
      { text: 'ABOUT', tip: 'Version, credits and licences', action: 'about', closes: true },
      { text: 'SEND AN IDEA', tip: 'Send an idea, a wish or a problem to the maker', action: 'idea', closes: true },
      {
        text: 'CHECK FOR UPDATES',
        tip: `Look for a newer VELMO on ${MAKER_HOST} (it also looks by itself every few hours)`,
        action: 'updates',
        closes: true,
      },
    ],
  },
];

// ---------------------------------------------------------------------------
// Composed texts

const plural_s = (n) => (n === 1 ? '' : 's');

export function xfade_status(n) {
  return n > 0 ? `Crossfade ${n} s` : 'Crossfade off';
}

export function auto_level_status(on) {
  return on ? 'Auto level on - songs play at the same loudness' : 'Auto level off';
}

export function text_size_notice(k) {
  return `Text size ${Math.round(k * 100)}%`;
}

// `finishes` tells whether the playing song, taken out with the others,
// goes on to its end.
export function cleared_notice(n, finishes) {
  return `Cleared the playlist (${n} song${plural_s(n)})${finishes ? ' - the one playing finishes first' : ''}`;
}

// ---------------------------------------------------------------------------
// CLEAR PLAYLIST's two presses

// The first press arms the item for 4 s; a second press while armed answers
// true (clear now) and disarms it. `show(armed)` draws the item's state;
// `timers` has set(fn, ms) and clear(id).
export function make_clear_arm(show, timers) {
  let timer = null;
  const disarm = () => {
    timers.clear(timer);
    timer = null;
    show(false);
  };
  return function press() {
    if (timer !== null) {
      disarm();
      return true;
    }
    timer = timers.set(disarm, CLEAR_ARM_MS);
    show(true);
    return false;
  };
}
