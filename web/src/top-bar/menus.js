// The top bar across the main page: the logo, LIBRARY, the six menus of
// menu-table.js, the status line, VISUALS, MINI and the window buttons. The
// bar stands in for the frameless window's title bar, so it also moves and
// maximizes the window. It is built before the player exists: every handler
// looks the player up on `page` when it runs, and playlist items do nothing
// without one.

import './top-bar.css';
import {
  close_main,
  manual_open,
  minimize,
  open_skins_folder,
  open_url,
  pick_files,
  start_drag,
  toggle_max,
} from '../back-end/bridge.js';
import { set_auto_level } from '../audio/audio-engine.js';
import { apply_clear_text } from '../player/clear-text.js';
import { drag_after_move } from '../player/drag-start.js';
import { close_drawn_list, draw_select } from './drawn-select.js';
import { apply_text_size, schedule_fill_layout } from '../layout/fill-layout.js';
import {
  ARMED_TEXT,
  CLEAR_TEXT,
  GET_SKINS_STATUS,
  MENUS,
  auto_level_status,
  cleared_notice,
  make_clear_arm,
  text_size_notice,
  xfade_status,
} from './menu-table.js';
import { toggle_library } from '../library/library-panel.js';
import { show_notice, show_status } from './messages.js';
import { set_mini_mode } from '../mini/mini-mode.js';
import { toggle_on_top } from '../mini/mini-strip.js';
import { check_for_updates, set_sleep_timer, show_about } from '../start/extras.js';
import { open_idea_form } from '../dialogs/idea.js';
import { open_server_panel } from '../server/server-panel.js';
import { start_full_visuals, update_window_rain } from '../visuals/visuals.js';
import { chose_visuals } from '../visuals/software-visuals.js';
import { add_paths, pick_folder_songs } from '../playlist/playlist-adding.js';
import { clear_playlist, finishes_first, highlight, keep_only_highlighted, remove_doubles, remove_missing, remove_selected, selected_in_order, shuffle_rest, sort_playlist } from '../playlist/playlist-editing.js';
import { add_to_saved_dialog, load_playlist_dialog, save_playlist_dialog, selected_entries } from '../playlist/saved-playlists.js';
import { on_setting, set_setting, ui_settings } from '../settings/settings.js';
import { SKIN_ARCHIVE_URL } from './web-addresses.js';
import { toggle_window } from '../player/window-state.js';
import { close_player_menus } from '../player/player-context-menus.js';
import { apply_zoom } from '../layout/zoom.js';

const MANUAL_FAILURE_MS = 6000;

// A select's value as a number; `fallback` when it does not read as one.
function number_of(value, fallback = 0) {
  const n = Number(value);
  return value !== '' && Number.isFinite(n) ? n : fallback;
}

// The actions the table names, each given the item's `arg` (a select's new
// value for selects) and the element used. `clear_pressed()` answers whether
// a CLEAR press is the second one, which clears and closes the menus through
// `close_menus()`.
export function make_actions(page, { clear_pressed, close_menus }) {
  // Runs `fn(webamp)` only once the player exists.
  const with_player = (fn) => (arg) => (page.webamp ? fn(page.webamp, arg) : undefined);

  async function add_chosen(pick) {
    if (!page.webamp) return;
    const paths = await pick();
    const { webamp } = page;
    if (!paths.length) return;
    add_paths(webamp, paths, webamp.store.getState().playlist.trackOrder.length === 0);
  }

  return {
    add_files: () => add_chosen(() => pick_files()),
    add_folder() {
      if (!page.webamp) return undefined;
      show_status('Reading folder...');
      return add_chosen(() => pick_folder_songs());
    },
    save_playlist: with_player((webamp) => save_playlist_dialog(webamp)),
    load_playlist: with_player((webamp) => load_playlist_dialog(webamp)),
    add_to_saved: with_player((webamp) => add_to_saved_dialog(selected_entries(webamp))),
    highlight: with_player((webamp, action) => highlight(webamp, action)),
    remove_highlighted: with_player((webamp) => {
      if (!selected_in_order(webamp.store.getState().playlist).length) {
        show_notice('Highlight songs in the playlist first', 'warn');
        return;
      }
      remove_selected(webamp);
    }),
    keep_only: with_player((webamp) => keep_only_highlighted(webamp)),
    remove_doubles: with_player((webamp) => remove_doubles(webamp)),
    remove_missing: with_player((webamp) => remove_missing(webamp)),
    sort: with_player((webamp, by) => sort_playlist(webamp, by)),
    reverse: with_player((webamp) => {
      webamp.store.dispatch({ type: 'REVERSE_LIST' });
      show_notice('Playlist turned upside down');
    }),
    shuffle: with_player((webamp) => shuffle_rest(webamp)),
    clear() {
      if (!clear_pressed()) return;
      close_menus();
      const { webamp } = page;
      if (!webamp) return;
      const n = webamp.store.getState().playlist.trackOrder.length;
      if (!n) {
        show_notice('The playlist is already empty', 'warn');
        return;
      }
      // The player's own clear stops the music first; its action alone lets
      // the playing song finish.
      clear_playlist(webamp);
      show_notice(cleared_notice(n, finishes_first(webamp) !== ''));
    },

    xfade(value) {
      const n = number_of(value);
      set_setting('xfade', n);
      show_status(xfade_status(n));
    },
    auto_level() {
      const on = ui_settings.autoLevel === false;
      set_setting('autoLevel', on);
      set_auto_level(on);
      show_status(auto_level_status(on));
    },
    sleep: (value) => set_sleep_timer(number_of(value)),
    server_panel: () => open_server_panel(),

    toggle_window: (id) => toggle_window(id),
    lyrics: () => page.lyrics?.toggle(),
    size(value) {
      const size = number_of(value, -1);
      set_setting('size', size);
      apply_zoom();
      if (size === 0) schedule_fill_layout();
    },
    on_top: () => toggle_on_top(),

    open_skins_folder: () => open_skins_folder(),
    async get_skins() {
      await open_url(SKIN_ARCHIVE_URL);
      show_status(GET_SKINS_STATUS);
    },
    hd() {
      set_setting('hd', ui_settings.hd === false);
      page.hd_engine?.refresh();
    },
    clear_text() {
      set_setting('clearText', ui_settings.clearText === false);
      apply_clear_text();
    },
    text_size(value) {
      const k = number_of(value, 1);
      set_setting('textSize', k);
      apply_text_size(k);
      show_notice(text_size_notice(k));
    },
    backdrop(value) {
      set_setting('backdrop', value);
      page.backdrop?.setMode(value);
    },
    vis_mode(value) {
      set_setting('visMode', value);
      update_window_rain();
      chose_visuals(value, { notice: (text) => show_notice(text, 'warn') });
    },
    saver: (value) => set_setting('saverMin', number_of(value)),

    manual: () => manual_open().catch((e) => show_status(`Manual: ${e}`, MANUAL_FAILURE_MS)),
    about: () => show_about(),
    idea: () => open_idea_form('VELMO'),
    updates: () => check_for_updates(true),
  };
}

// ---------------------------------------------------------------------------
// The bar's elements

function make(tag, cls, text) {
  const el = document.createElement(tag);
  if (cls) el.className = cls;
  if (text !== undefined) el.textContent = text;
  return el;
}

function button(cls, text, tip, on_click) {
  const b = make('button', cls, text);
  b.type = 'button';
  b.title = tip;
  b.addEventListener('click', on_click);
  return b;
}

export function close_menus() {
  close_drawn_list();
  for (const m of document.querySelectorAll('#bar .amenu.open')) m.classList.remove('open');
}

// Switches show their setting; the other marks (window buttons, LIBRARY)
// are set by the parts that own that state.
function refresh_marks(switches) {
  for (const [el, item] of switches) el.classList.toggle('on', item.mark(ui_settings));
}

function select_item(item, use) {
  const label = make('label', 'amenu-sel');
  label.title = item.tip;
  const select = make('select', item.cls);
  for (const [value, text] of item.choices) {
    const option = make('option', '', text);
    option.value = String(value);
    select.append(option);
  }
  const shown = item.shows(ui_settings);
  if (shown !== undefined) select.value = String(shown);
  draw_select(select);
  // Choosing with the keys must not reach the player's own keys.
  select.addEventListener('keydown', (e) => e.stopPropagation());
  if (item.action) select.addEventListener('change', () => use(select.value, select));
  label.append(make('span', '', item.select), select);
  return label;
}

function menu_element(menu, item_element) {
  const box = make('div', 'amenu');
  const toggle = button('amenu-btn', `${menu.name} \u25BE`, menu.tip, (e) => {
    e.stopPropagation();
    const was_open = box.classList.contains('open');
    close_menus();
    // The click stops here, so the player does not see it close its menus.
    close_player_menus();
    if (!was_open) box.classList.add('open');
  });
  const pop = make('div', 'amenu-pop');
  for (const entry of menu.items) {
    if (entry.hr) pop.append(make('div', 'amenu-hr'));
    else if (entry.sub) pop.append(make('div', 'amenu-sub', entry.sub));
    else if (entry.row) {
      const row = make('div', 'amenu-row');
      row.append(...entry.row.map(item_element));
      pop.append(row);
    } else pop.append(item_element(entry));
  }
  box.append(toggle, pop);
  return box;
}

// Presses on the bar's own background, the logo or the status line move the
// window once the pointer has moved; a double click there maximizes.
function follow_window_moves(bar) {
  const is_handle = (target) => target === bar || (target instanceof Element && !!target.closest('#bar .logo, #bar .st'));
  bar.addEventListener('mousedown', (e) => {
    if (e.button !== 0 || e.detail >= 2 || !is_handle(e.target)) return;
    drag_after_move(e, () => start_drag());
  });
  bar.addEventListener('dblclick', (e) => {
    if (e.button === 0 && is_handle(e.target)) toggle_max();
  });
}

// Builds the bar into `#bar`, once, during start-up.
export function build_top_bar(page, bar = document.getElementById('bar')) {
  const switches = [];
  let clear_item = null;
  const clear_pressed = make_clear_arm(
    (armed) => {
      clear_item.classList.toggle('armed', armed);
      clear_item.textContent = armed ? ARMED_TEXT : CLEAR_TEXT;
    },
    { set: (fn, ms) => setTimeout(fn, ms), clear: (id) => clearTimeout(id) },
  );
  const actions = make_actions(page, { clear_pressed, close_menus });

  const use = (item) => (arg, el) => {
    if (item.closes) close_menus();
    const done = actions[item.action](arg, el);
    refresh_marks(switches);
    return done;
  };

  function item_element(item) {
    if (item.select) return select_item(item, use(item));
    const el = button(`amenu-item${item.cls ? ` ${item.cls}` : ''}`, item.text, item.tip, (e) => use(item)(item.arg, e.currentTarget));
    if (item.w) el.dataset.w = item.w;
    if (item.mark) switches.push([el, item]);
    if (item.action === 'clear') clear_item = el;
    return el;
  }

  const wctl = (text, tip, cmd) => button('wctl', text, tip, () => cmd());
  bar.replaceChildren(
    make('div', 'logo', 'VELMO'),
    button('lib', 'LIBRARY', 'Show or hide the media library (Alt+L)', () => toggle_library()),
    ...MENUS.map((menu) => menu_element(menu, item_element)),
    Object.assign(make('div', 'st'), { id: 'st' }),
    button('vis', 'VISUALS', 'Visuals full screen - any key or mouse movement exits', () => start_full_visuals()),
    button('mini', 'MINI', 'Just the player windows, no big black window around them (Alt+M). Drag a title bar to move it',
      () => set_mini_mode(true)),
    wctl('\u2013', 'Minimize', minimize),
    wctl('\u25A1', 'Maximize / restore (or double-click the top bar)', toggle_max),
    wctl('\u2715', 'Close VELMO', close_main),
  );
  refresh_marks(switches);
  // ON TOP is also switched from the mini strip.
  on_setting('onTop', () => refresh_marks(switches));

  // A press outside every menu closes them, before the page's own handlers;
  // a press in a drawn list (the library's stand on the page) is its own.
  window.addEventListener('pointerdown', (e) => {
    if (!(e.target instanceof Element && e.target.closest('#bar .amenu, .vel-droplist'))) close_menus();
  }, true);
  // Escape closes an open menu and goes no further; an open drawn list of
  // one of its selects closes first, by its own keys.
  window.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape' || !bar.querySelector('.amenu.open') || document.querySelector('.vel-droplist')) return;
    e.preventDefault();
    e.stopPropagation();
    close_menus();
  }, true);
  follow_window_moves(bar);
}
