// The main page's spine: the start-up sequence that reports to the splash and
// builds the page in a fixed order, the back end's events, the reaction to
// every change of the player's state, and the page's timers and polls.

import {
  diag_line,
  exists,
  invoke_logged,
  is_server_mode,
  load_settings,
  lyrics_popout,
  minimize,
  open_url,
  path_of_url,
  pick_files,
  quit,
  refresh_server_mode,
  reveal,
  save_settings,
  settings_kept_aside,
  settings_text_add,
  settings_text_keep,
  set_on_top,
  shell_status,
  song_url,
  take_enqueued,
} from './back-end/bridge.js';
import { current_analyser, make_audio_engine, prepare_level, set_auto_level, start_page_audio } from './audio/audio-engine.js';
import { show_notice, show_status } from './top-bar/messages.js';
import { check_for_updates, install_extras, refresh_thumb_marks, show_cover } from './start/extras.js';
import { load_eq_preset_file } from './player/eq-preset-file.js';
import { create_player, player_controls } from './player/player.js';
import { can_advance, current_index, follow_plays, link_library, played_ids, plural, title_lookup } from './playlist/playlist.js';
import { add_paths, auto_select, pick_folder_songs, play_next, select_index, song_from_path } from './playlist/playlist-adding.js';
import { sync_titles } from './playlist/playlist-tags.js';
import { recycle_songs } from './playlist/playlist-recycling.js';
import { install_playlist_controls } from './playlist/playlist-controls.js';
import { install_late_keys } from './player/late-keys.js';
import { follow_playback } from './player/follow-playback.js';
import { follow_paused_blink } from './player/paused-blink.js';
import { songs_added } from './player/song-changes.js';
import { install_tooltips } from './dialogs/tooltips.js';
import { drop_songs, drop_target } from './playlist/playlist-rows.js';
import { HdSkinEngine } from './skins/hd-engine.js';
import { apply_palette_colours, apply_playlist_colours, playlist_style_changed } from './skins/skin-colours.js';
import {
  apply_skin_look,
  fall_back_to_base_skin,
  fill_skin_menu,
  hd_sheet_set,
  initial_skin,
  judged_start_skin,
  link_skin_player,
  list_user_skins,
  load_base_skin,
  probe_gen_bmp,
  showing_base_skin,
  skin_gen_missing,
  skin_in_player,
  skin_label,
  try_skin_file,
} from './skins/skins.js';
import { forget_missing_skin, load_start_skin, settle_start_skin } from './skins/skin-start.js';
import { add_to_saved_dialog, append_to_saved, row_entry, take_over_list_menu } from './playlist/saved-playlists.js';
import { refit_after_resize } from './layout/fill-layout.js';
import { start_layout } from './layout/layout-start.js';
import { pictures_before_showing } from './skins/skin-cache.js';
import { build_top_bar } from './top-bar/menus.js';
import { start_clear_marquee } from './player/clear-text.js';
import { follow_player } from './frames/page-frames.js';
import { init_library_panel, toggle_library } from './library/library-panel.js';
import { refit_mini } from './mini/mini-fit.js';
import { set_mini_mode, toggle_mini_mode } from './mini/mini-mode.js';
import { build_mini_strip } from './mini/mini-strip.js';
import { make_enqueued_poll, make_revision_poll, make_watch_poll, make_woken_poll } from './back-end/polls.js';
import { take_in_pieces, take_present_files } from './start/command-line-files.js';
import { add_dropped_files } from './playlist/dropped-files.js';
import {
  apply_player_settings,
  collect_player_state,
  hold_restored_place,
  install_saver,
  load_ui_settings,
  make_settings_saver,
  restore_playlist,
  save_settings_now,
  save_settings_soon,
  save_then_quit,
  seek_after_restore,
  set_setting,
  set_ui_settings,
  ui_settings,
} from './settings/settings.js';
import { refresh_strip } from './playlist/strip.js';
import { follow_window_state, mark_window_buttons } from './player/window-state.js';
import { edit_tags, picard_for_rows, reread_picard_songs } from './tags/tag-follow-ups.js';
import { backdrop_visible, follow_playing, follow_saver_ticks, install_visuals, load_preset_packs } from './visuals/visuals.js';
import { BackdropScene } from './visuals/backdrop.js';
import { CODE_RAIN_NOTICE, presets_drawn_aside, start_on_code_rain } from './visuals/software-visuals.js';
import { presets_draw_aside } from './visuals/visuals-in-worker.js';

const SIX_HOURS = 6 * 60 * 60 * 1000;

function set_splash_text(text) {
  invoke_logged('splash_set', { text }).catch(() => {});
}

function signal_app_ready() {
  invoke_logged('app_ready', {}).catch(() => {});
}

// Marks a moment of start-up in the diagnostic log: milliseconds since the
// page's time origin, then the wall clock, so the time can be set against
// the program's own start.
function note_phase(name) {
  diag_line(`phase ${name} ${performance.now().toFixed(1)} at ${Date.now()}`);
}

// Two animation frames, or a short timeout: a hidden window may hold its
// frames back, and the window is only shown once the page says it is ready.
function frames_or_timeout(ms = 300) {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, ms);
    requestAnimationFrame(() => requestAnimationFrame(() => {
      clearTimeout(timer);
      resolve();
    }));
  });
}

// Resolves once the page has nothing else to do (a second at most): the
// parts the first picture does not show are made then, one at a time.
function idle_time(longest_ms = 1000) {
  return new Promise((resolve) => {
    if (typeof requestIdleCallback === 'function') requestIdleCallback(() => resolve(), { timeout: longest_ms });
    else setTimeout(resolve, 0);
  });
}

function show_fatal(error) {
  const box = document.createElement('div');
  box.className = 'fatal';
  box.append('VELMO failed to start:', document.createElement('br'), error instanceof Error ? error.message : String(error));
  document.body.appendChild(box);
}

function is_playing(webamp) {
  return webamp.store.getState().media.status === 'PLAYING';
}

function current_path(webamp) {
  const { playlist, tracks } = webamp.store.getState();
  const track = playlist.currentTrack == null ? null : tracks[playlist.currentTrack];
  return (track && path_of_url(track.url)) || '';
}

// The callbacks the library browser works through.
function library_host(page) {
  const songs = (rows) => rows.map((r) => song_from_path(r.p, r));
  return {
    // A new listing is the library watcher's new starting point.
    listing_loaded: () => page.wake_lib_watch?.(),
    play(rows) {
      page.webamp.setTracksToPlay(songs(rows));
      show_status(`Playing ${plural(rows.length, 'track')}`);
    },
    enqueue(rows, play_first) {
      const first = page.webamp.store.getState().playlist.trackOrder.length;
      page.webamp.appendTracks(songs(rows));
      if (play_first) select_index(page.webamp, first, true);
      show_status(`Enqueued ${plural(rows.length, 'track')}`);
    },
    play_next: (rows) => play_next(page.webamp, songs(rows)),
    drop_target,
    drop: (rows, x, y) => drop_songs(page.webamp, songs(rows), x, y),
    reveal: (path) => reveal(path).catch((e) => show_status(String(e))),
    edit_tags: (rows) => edit_tags(page, rows),
    picard: (rows) => picard_for_rows(rows),
    recycle: (rows) => recycle_songs(page.webamp, rows),
    add_to_named: (rows, name) => append_to_saved(name, rows.map(row_entry)),
    add_to_list: (rows) => add_to_saved_dialog(rows.map(row_entry)),
    playlist_paths() {
      const { playlist, tracks } = page.webamp.store.getState();
      return playlist.trackOrder.map((id) => path_of_url(tracks[id]?.url ?? '')).filter(Boolean);
    },
    now_playing: () => current_path(page.webamp),
    rnd_hours: () => ui_settings.rndHours ?? 12,
    set_rnd_hours: (h) => set_setting('rndHours', h),
    smart_views: () => ui_settings.smartViews,
    save_smart_views: (list) => set_setting('smartViews', list),
    only_dv_folders: () => ui_settings.onlyDv === true,
    set_only_dv_folders: (on) => set_setting('onlyDv', on),
    lib_source: () => ui_settings.libSource ?? 'own',
    set_lib_source: (source) => set_setting('libSource', source),
    status: show_status,
    notice: show_notice,
  };
}

// The callbacks the lyrics panel works through; `scan_items` turns the
// library's rows into the panel's scan list.
function lyrics_host(page, scan_items) {
  const defaults = { on: false, viz: false, auto: false, site: '' };
  return {
    now() {
      const { playlist, tracks, media } = page.webamp.store.getState();
      const track = playlist.currentTrack == null ? null : tracks[playlist.currentTrack];
      if (!track) return null;
      return {
        path: path_of_url(track.url) || '',
        artist: track.artist || '',
        title: track.title || track.defaultName || '',
        album: track.album || '',
        dur: track.duration || 0,
        pos: media.timeElapsed || 0,
      };
    },
    follow: (fn, ms) => follow_playback(page.webamp.store, ms, fn),
    notice: show_notice,
    open_url: (url) => open_url(url),
    get: () => ({ ...defaults, ...(ui_settings.lyr ?? {}) }),
    set(change) {
      set_setting('lyr', { ...(ui_settings.lyr ?? {}), ...change });
    },
    popout() {
      lyrics_popout().catch((e) => show_notice(`Couldn't open the lyrics window: ${e}`, 'warn'));
    },
    scan_items: () => scan_items(page.library?.listing?.tracks),
  };
}

// The lyrics panel, open at once when it was left open. Its code loads once
// the player is on screen: the first picture does not show it.
async function create_lyrics_panel(page) {
  const [{ LyricsPanel }, { scan_items }] = await Promise.all([
    import('./lyrics/lyrics.js'),
    import('./lyrics/lyrics-state.js'),
  ]);
  const host = lyrics_host(page, scan_items);
  const panel = LyricsPanel(host);
  if (host.get().on) panel.open(true);
  return panel;
}

// Every change of the player's state: the values compared here are the ones
// the settings keep (changes of the elapsed time alone cost a few reference
// comparisons), plus the current song, whose follower is prepared ahead.
function follow_player_state(page) {
  const { webamp } = page;
  const watched = (s) => ({
    windows: s.windows.genWindows,
    equalizer: s.equalizer,
    volume: s.media.volume,
    balance: s.media.balance,
    order: s.playlist.trackOrder,
    current: s.playlist.currentTrack,
    tracks: s.tracks,
    time_mode: s.media.timeMode,
  });
  let prev = watched(webamp.store.getState());
  webamp.store.subscribe(() => {
    const state = webamp.store.getState();
    auto_select(webamp);
    if (playlist_style_changed(state)) apply_playlist_colours(state.display.skinPlaylistStyle);
    const next = watched(state);
    if (Object.keys(next).every((k) => next[k] === prev[k])) return;
    if (next.current !== prev.current) {
      if (prev.current != null) played_ids.add(prev.current);
      show_cover();
      const after = state.playlist.trackOrder[current_index(state.playlist) + 1];
      if (after != null) prepare_level(state.tracks[after]?.url);
    }
    if (next.windows !== prev.windows) {
      refresh_strip();
      follow_window_state();
    }
    prev = next;
    save_settings_soon();
  });
}

function every(ms, turn) {
  return setInterval(() => {
    Promise.resolve().then(turn).catch(() => {});
  }, ms);
}

// The server-mode flag decides what the revision poll does, so it is read
// before the poll starts.
async function follow_server_mode(page) {
  await refresh_server_mode();
  every(30000, make_revision_poll({
    net_rev: () => invoke_logged('net_rev', {}),
    is_server_mode,
    has_library: () => page.library != null,
    is_offline: () => !!page.library?.listing?.offline,
    reload: () => page.library.load(),
    show_status,
  }));
}

// The loaded settings replace the defaults before anything saves: saving the
// defaults would overwrite the user's file.
async function load_and_keep_settings(page) {
  set_ui_settings(await load_ui_settings(() => load_settings()));
  install_saver(make_settings_saver({
    get_settings: () => ui_settings,
    collect: (s) => page.webamp && collect_player_state(s, page.webamp.store.getState(), path_of_url),
    save: (text) => save_settings(text),
    add: (text) => settings_text_add(text),
    keep: (from, to, of) => settings_text_keep(from, to, of),
    notify: (why) => show_notice(why, 'warn'),
    timers: { set_timeout: (f, ms) => setTimeout(f, ms), clear_timeout: (t) => clearTimeout(t) },
  }));
}

// A settings file this start could not read was moved aside by the back end
// before anything could save over it; the user hears so and where it is.
// The notice stays until clicked: everything the user had set is at stake.
async function tell_of_settings_kept_aside() {
  try {
    const aside = await settings_kept_aside();
    if (aside) {
      show_notice(`Your settings could not be read, so VELMO started with its defaults. The unreadable file is kept as ${aside}`, 'err');
    }
  } catch {
    // Only informative: the player runs on its defaults either way.
  }
}

// The top bar and the library panel's place and width, which the player's
// layout needs; the library browser inside the panel comes later
// (start_library).
function build_top_bar_and_library_panel(page) {
  build_top_bar(page);
  page.host = library_host(page);
  link_library(() => page.library);
  init_library_panel({
    refit_mini,
    shown: () => page.library?.shown(),
  });
}

// The library browser, once the player is on screen: its code and its
// listing are the largest part of the page after the player itself. The
// first listing loads without being waited for. Endless mode asks the
// browser for songs, so it starts with it.
async function start_library(page) {
  const panel = document.getElementById('lib');
  if (!panel) return;
  const [{ LibraryBrowser, after_first_load }, { endless_tick }] = await Promise.all([
    import('./library/library.js'),
    import('./library/endless.js'),
  ]);
  page.library = new LibraryBrowser(panel, page.host);
  follow_playback(page.webamp.store, 4000, () => endless_tick(page));
  after_first_load(page, {
    title_lookup,
    sync_titles,
    show_library() {
      if (getComputedStyle(panel).display === 'none') toggle_library();
    },
  });
}

// The skin files and the restored playlist. The visual presets load later,
// with the visuals code, once the visuals window shows (player.js).
async function load_skins_and_playlist() {
  const [skins, restored] = await Promise.all([
    list_user_skins(),
    restore_playlist(ui_settings, { exists: (paths) => exists(paths), song_from_path }),
  ]);
  return { skins, restored };
}

// The player's options: the restored songs, the skins, the engine as its
// media class (reading the crossfade length and the playlist live), and the
// file menu's entries that keep the chosen paths.
function player_options(page, { skins, restored }) {
  const media_class = page.media_factory({
    get seconds() {
      const x = Number(ui_settings.xfade);
      return x > 0 ? x : 0;
    },
    get can_advance() {
      return page.webamp ? can_advance(page.webamp.store.getState()) : false;
    },
  });

  const paths_to_songs = (pick) => async () => (await pick()).map((p) => song_from_path(p));
  const options = {
    initialTracks: restored.tracks,
    availableSkins: skins,
    enableHotkeys: true,
    enableMediaSession: true,
    __customMediaClass: media_class,
    filePickers: [
      { contextMenuName: 'Folder...', filePicker: paths_to_songs(() => pick_folder_songs()), requiresNetwork: false },
      { contextMenuName: 'Files (keep path)...', filePicker: paths_to_songs(() => pick_files()), requiresNetwork: false },
    ],
  };
  const skin = initial_skin(ui_settings.skin, skins);
  if (skin) options.initialSkin = skin;
  if (ui_settings.layout && typeof ui_settings.layout === 'object' && ui_settings.layout.main) {
    options.windowLayout = ui_settings.layout;
  }
  return options;
}

// The player draws itself into the stage, still out of sight; `judged` is
// the stored skin from outside it starts on, if any (judged_start_skin).
async function start_player(page, options, judged) {
  const created = () => {
    const { webamp, release_visuals } = create_player(options, {
      load_presets: () => load_preset_packs(),
      presets_held_back: () => {
        presets_drawn_aside(false);
        if (start_on_code_rain(ui_settings, { set_setting })) show_notice(CODE_RAIN_NOTICE, 'warn');
      },
    });
    page.webamp = webamp;
    page.release_visuals = release_visuals;
  };
  const shown = await load_start_skin(judged, skin_label(ui_settings.skin), {
    create: created,
    loaded: () => page.webamp.skinIsLoaded(),
    load_base: () => load_base_skin(page.webamp),
  });
  const { webamp } = page;
  link_skin_player(() => page.webamp);
  if (shown === 'refused') await fall_back_to_base_skin(webamp);
  if (shown === 'late') showing_base_skin();
  note_phase('skin_ready');
  await webamp.renderInto(document.getElementById('stage'));
  note_phase('webamp_rendered');
  return webamp;
}

// The skin's classes and colours, and the player in the layout the settings
// ask for: the window shows the player once, as it stays.
async function apply_look(page) {
  follow_player(page.webamp);
  follow_paused_blink(page.webamp.store, document.getElementById('webamp'));
  apply_skin_look(skin_in_player());
  await start_layout(() => page.webamp);
  note_phase('laid_out');
}

// The backdrop behind the windows, which hardly shows around them: its
// frames start once the player is on screen, not while the page lays it out.
function start_backdrop(page) {
  page.backdrop = new BackdropScene(document.getElementById('stage'), current_analyser, backdrop_visible);
  page.backdrop.setMode(ui_settings.backdrop);
}

// Once the laid-out player has been drawn with its skin's pictures decoded
// (they decode while it draws out of sight), the back end may show the window
// and close the splash; then the sound output is set up.
async function signal_ready_when_drawn() {
  await pictures_before_showing();
  await frames_or_timeout();
  diag_line(`page started ${innerWidth}x${innerHeight}`);
  note_phase('app_ready');
  signal_app_ready();
  start_page_audio();
}

// Volume, balance, equalizer and time mode, then the current song (selected
// while stopped, so it loads without playing). A song left part-way comes
// back paused at its place, showing its time and bit rate, so that Play goes
// on from there and a close before Play keeps the place for the next start.
function restore_player_state(webamp, restored) {
  const controls = player_controls(webamp);
  apply_player_settings(ui_settings, controls);
  if (typeof ui_settings.timeMode === 'string' && webamp.store.getState().media.timeMode !== ui_settings.timeMode) {
    controls.toggle_time_mode();
  }

  const pos = Number.isFinite(ui_settings.pos) ? ui_settings.pos : 0;
  if (restored.tracks.length && (restored.current > 0 || pos > 0)) {
    select_index(webamp, restored.current);
    if (pos > 2 && restored.current_kept) {
      const release = hold_place(webamp, pos);
      seek_after_restore(pos, {
        seek: (t) => webamp.seekToTime(t),
        elapsed: () => webamp.store.getState().media.timeElapsed,
        timers: { set_interval: (f, ms) => setInterval(f, ms), clear_interval: (t) => clearInterval(t) },
        reached: release,
      });
    }
  }
}

// Pauses the selected song and holds its place for the saves until the seek
// has taken or the player leaves it (plays, stops or goes to another song).
function hold_place(webamp, pos) {
  webamp.store.dispatch({ type: 'PAUSE' });
  const id = webamp.store.getState().playlist.currentTrack;
  hold_restored_place({ id, pos });
  const unsubscribe = webamp.store.subscribe(() => {
    const { media, playlist } = webamp.store.getState();
    if (media.status !== 'PAUSED' || playlist.currentTrack !== id) release();
  });
  function release() {
    unsubscribe();
    hold_restored_place(null);
  }
  return release;
}

// The HD engine reads the HD switch, the probe's flag and the stored skin's
// sheets live, so a refresh after any of them changes sees the new value.
function start_hd_engine(page) {
  return new HdSkinEngine({
    hd: () => ui_settings.hd !== false,
    genMissing: skin_gen_missing,
    hiRes: () => hd_sheet_set(skin_in_player()),
    onPalette(palette) {
      apply_palette_colours(palette);
      page.backdrop?.setPalette(palette);
    },
  });
}

// The skin chooser, window on top, the mini strip, clear text and the HD
// engine (kept for the top bar's HD switch), then mini mode as it was left.
async function restore_skin_and_window_modes(page, skins) {
  await fill_skin_menu(document.querySelector('#bar select.skin'), { list: async () => skins });
  if (ui_settings.onTop === true) set_on_top(true).catch(() => {});
  build_mini_strip();
  start_clear_marquee(page.webamp);
  await probe_gen_bmp(skin_in_player());
  page.hd_engine = start_hd_engine(page);
  settle_start_skin();

  if (ui_settings.mini === true) {
    set_setting('mini', false);
    set_mini_mode(true);
  }
  mark_window_buttons();
  refresh_strip();
}

function report_shell_status_later() {
  setTimeout(async () => {
    try {
      const text = await shell_status();
      if (text) {
        show_status(`File manager right-click menu ${text} - details in explorer-menu.log in VELMO's data folder`, 60000);
      }
    } catch {
      // The registration status is only informative.
    }
  }, 10000);
}

// Every change is saved soon; unloading and the back end's close request save
// at once. Returns the save-then-quit the player's own close button uses.
async function save_on_changes_and_close(page, listen) {
  follow_player_state(page);
  addEventListener('beforeunload', () => { save_settings_now(); });

  const close = () => save_then_quit(quit);
  await listen('vel-close', close);
  return close;
}

function follow_tray(webamp, listen) {
  return listen('vel-tray', (what) => {
    if (what === 'full') set_mini_mode(false);
    else if (what === 'next') webamp.nextTrack();
    else if (what === 'prev') webamp.previousTrack();
    else if (is_playing(webamp)) webamp.pause();
    else webamp.play();
  });
}

function start_update_checks() {
  setTimeout(() => {
    check_for_updates();
    setInterval(() => check_for_updates(), SIX_HOURS);
  }, 15000);
}

// The player's own close button and minimize go through the back end, its
// LIST menu saves and loads the page's playlists, and every song it
// announces counts towards its plays.
function follow_player_window(webamp, save_then_quit) {
  webamp.onWillClose((cancel) => {
    cancel();
    save_then_quit();
  });
  webamp.onMinimize(() => { minimize().catch(() => {}); });
  take_over_list_menu(webamp);
  follow_plays(webamp);
}

// The page's regular turns run while a song plays; a paused or stopped
// player changes only when the user acts, so they then follow its changes
// instead of waking the page.
async function start_polls(page, listen) {
  const { webamp } = page;
  const enqueued = make_enqueued_poll({
    take_enqueued: () => take_present_files({
      take: () => take_in_pieces(take_enqueued), exists, warn: (text) => show_notice(text, 'warn'),
    }),
    is_playing: () => is_playing(webamp),
    add_paths: (paths, play) => add_paths(webamp, paths, play),
  });
  // The back end says when a later start has handed files over; the files
  // of this start's own command line are taken at once.
  await listen('vel-enqueued', () => { enqueued().catch(() => {}); });
  enqueued().catch(() => {});
  await listen('vel-files-dropped', (dropped) => {
    add_dropped_files(webamp, dropped, {
      exists,
      warn: (text) => show_notice(text, 'warn'),
      try_skin: try_skin_file,
      load_preset: (path) => load_eq_preset_file(song_url(path), (action) => webamp.store.dispatch(action)),
      status: show_status,
    }).catch(() => {});
  });
  follow_playback(webamp.store, 1000, () => {
    refresh_strip();
    refresh_thumb_marks();
  });
  // The keep-awake request follows the player at once, not only at the tick.
  webamp.store.subscribe(() => follow_playing(is_playing(webamp)));
  follow_saver_ticks(webamp.store, () => {
    if (is_playing(webamp)) save_settings_soon();
  });
  // The back end tells of a change of the watcher's text and the library of
  // each listing it reads; the poll runs from then until it has followed
  // the change, and keeps no timer otherwise.
  page.wake_lib_watch = make_woken_poll(make_watch_poll({
    lib_watch: () => invoke_logged('lib_watch', {}),
    has_listing: () => !!page.library?.listing,
    is_server_mode,
    follow_change: () => page.library.follow_change(),
    now: () => Date.now(),
  }), 1500);
  await listen('vel-lib-watch', page.wake_lib_watch);
  page.wake_lib_watch();
}

// Resizes settle for 250 ms before the layout is re-fitted; the focus coming
// back re-reads songs sent to Picard; Alt+L and Alt+M toggle the library and
// mini mode.
function follow_window_and_keys(page) {
  let resize_timer = null;
  addEventListener('resize', () => {
    clearTimeout(resize_timer);
    resize_timer = setTimeout(refit_after_resize, 250);
  });
  addEventListener('focus', () => reread_picard_songs(page));
  addEventListener('keydown', (e) => {
    if (!e.altKey || e.ctrlKey || e.metaKey) return;
    const key = e.key.toLowerCase();
    if (key === 'l') toggle_library();
    else if (key === 'm') toggle_mini_mode();
  });
}

// The start-up sequence, reported to the splash in three stages. Ready is
// signalled as soon as the player is drawn in its layout; the rest of the
// page follows.
async function run_start(page, listen) {
  note_phase('scripts_evaluated');
  set_splash_text('Loading settings...');
  const presets_aside = presets_draw_aside();
  await Promise.all([follow_server_mode(page), load_and_keep_settings(page)]);
  note_phase('settings_loaded');
  presets_drawn_aside(await presets_aside);
  const moved_to_rain = start_on_code_rain(ui_settings, { set_setting });
  build_top_bar_and_library_panel(page);

  set_splash_text('Loading skins, visuals and your playlist...');
  const loaded = await load_skins_and_playlist();

  set_auto_level(ui_settings.autoLevel !== false);
  const judged = judged_start_skin(ui_settings.skin, loaded.skins);
  forget_missing_skin(judged, skin_label(ui_settings.skin));
  const options = player_options(page, loaded);
  set_splash_text('Starting the player...');
  const webamp = await start_player(page, options, judged);
  // The desktop's media keys work as soon as there is a player to press play
  // on: the page tells the desktop it plays from then on.
  await follow_tray(webamp, listen);
  install_playlist_controls(page);
  await apply_look(page);
  await signal_ready_when_drawn();
  // The visuals set up (when their window is open) while the rest follows.
  page.release_visuals();
  if (moved_to_rain) show_notice(CODE_RAIN_NOTICE, 'warn');
  tell_of_settings_kept_aside();
  start_backdrop(page);
  // A long restored playlist goes in over several turns of the page.
  await songs_added();
  restore_player_state(webamp, loaded.restored);
  install_extras(page);
  show_cover();
  await restore_skin_and_window_modes(page, loaded.skins);

  report_shell_status_later();
  const save_then_quit = await save_on_changes_and_close(page, listen);
  start_update_checks();
  follow_player_window(webamp, save_then_quit);
  await start_polls(page, listen);
  follow_window_and_keys(page);
  // What the first picture does not show loads in the page's idle time:
  // the lyrics panel, then the library.
  await idle_time();
  page.lyrics = await create_lyrics_panel(page);
  await idle_time();
  await start_library(page);
}

// Runs once when the main page's script loads. `media_factory` builds the
// player's media class from the live crossfade settings.
export async function start_page({ listen, media_factory = make_audio_engine }) {
  const page = {
    webamp: null, release_visuals: null, library: null, host: null, media_factory, backdrop: null, lyrics: null, hd_engine: null,
  };
  install_late_keys();
  install_tooltips();
  install_visuals({ store: () => page.webamp?.store ?? null });
  try {
    await run_start(page, listen);
  } catch (e) {
    console.error(e);
    signal_app_ready();
    show_fatal(e);
  }
  return page;
}
