// The library browser on #lib: a tree of views on the left, the list of
// songs on the right (only its visible rows in the page), the search box and
// the foot row's buttons. It keeps the `library` listing, the play counts
// and the saved playlists' paths, and hands songs to the playlist through
// the page's host. Every text from the listing enters as text.

import { file_name, is_server_mode, library, own_add_root, own_remove_root, own_roots, own_scan, own_state, pl_list, pl_load, plays } from '../back-end/bridge.js';
import { element } from '../dialogs/dialogs.js';
import { make_folders } from './folders.js';
import {
  LETTERS, LETTER_KEYS, base_rows, build_views, collator, dead_notice, fold_path, letter_position,
  make_rank_cache, play_counts, refilter, sort_rows, status_text,
} from './library-views.js';
import { LibraryTree } from './library-tree.js';
import { foot_controls } from './library-foot.js';
import { open_row_menu } from './library-menu.js';
import {
  keep_going_add, like_path, like_this, random_label, random_n, read_keep_going, read_rnd_n, store,
} from './library-picks.js';
import { parse_playlist, usable_entries } from '../playlist/saved-playlists.js';
import { open_smart_dialog } from './smart-view-dialog.js';
import { listing_genres, row_search_text, wire_search_box } from './smart-views.js';
import { sim_track } from './similarity.js';
import { on_thumbs_changed, thumb_mark, thumb_rating } from './thumbs.js';
import { close_popup } from '../dialogs/popup-menu.js';
import { draw_select } from '../top-bar/drawn-select.js';

const ROW_H = 20;
const SPARE_ROWS = 5;
const MAX_PLAY = 5000;
const MAX_LISTS = 300;
const DRAG_OUT_PX = 6;
const EDGE_SCROLL_MS = 60;

const COLUMNS = [
  ['a', 'Artist'], ['t', 'Title'], ['al', 'Album'], ['g', 'Genre'], ['y', 'Year'], ['b', 'BPM'], ['d', 'Time'], ['plays', 'Plays'],
];
const CHOOSER_GROUPS = [
  ['lib', 'Library'], ['smart', 'Smart Views'], ['genres', 'Genres'], ['thumbs', 'Thumbs'],
  ['bpm', 'BPM'], ['lists', 'Playlists'], ['artists', 'Artists'],
];

function button(text, title) {
  const b = element('button', 'lb-btn', text);
  b.type = 'button';
  if (title) b.title = title;
  return b;
}

const duration_text = (d) => {
  if (!(Number.isFinite(d) && d > 0)) return '';
  const s = Math.round(d);
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
};

export class LibraryBrowser {
  constructor(el, host) {
    this.el = el;
    this.host = host;
    this.listing = null;
    this.plays = new Map();
    this.lists = new Map();
    this.nodes = [];
    this.current = 'all';
    this.column = { key: 'a', desc: false, user: false };
    this.search = '';
    this.view = [];
    this.view_key = 'a';
    this.selection = new Set();
    this.anchor = -1;
    this.cursor = -1;
    this.open_groups = new Set(['lib', 'smart']);
    this.dead_reported = -1;
    this.error_reported = '';
    this.last_input = 0;
    this.loading = false;
    this.load_again = false;
    // The list's and the tree's scroll places: a hidden panel's elements
    // forget theirs, so the panel keeps them for when it shows again.
    this.places = { list: 0, tree: 0 };
    // The row elements in the page, by their position in the view.
    this.drawn = null;
    this.texts = new WeakMap();
    this.rnd_n = read_rnd_n();
    this.keep_going = read_keep_going();
    this.pool = { of: null, tracks: [] };
    this.tags_changed = 0;
    this.folders = make_folders({
      own: { roots: own_roots, add_root: own_add_root, remove_root: own_remove_root, scan: own_scan, state: own_state },
      source: () => host.lib_source(),
      set_source: (s) => host.set_lib_source(s),
      load: () => this.load(),
      is_loading: () => this.loading,
      last_input: () => this.last_input,
      set_status: (text) => this.set_status(text),
      page_status: (text) => host.status(text),
      modal: () => this.parts.modal,
      now: () => Date.now(),
    });
    this.build();
    on_thumbs_changed(() => {
      if (this.current.startsWith('t:')) this.refilter();
      else this.draw_rows({ anew: true });
    });
  }

  // ---- the panel

  build() {
    const root = element('div', 'lb');
    const title = element('div', 'lb-title', 'LIBRARY');

    const top = element('div', 'lb-top');
    const chooser = element('select', 'lb-views');
    chooser.title = 'Which tracks to show';
    chooser.addEventListener('change', () => this.choose(chooser.value));
    draw_select(chooser);
    const search = element('input', 'lb-search');
    search.type = 'search';
    search.placeholder = 'Search artist, title, album, genre...';
    wire_search_box(search, {
      apply: (text) => {
        this.search = text;
        this.refilter();
      },
      enter: () => this.enqueue_chosen(),
      down: () => {
        if (!this.view.length) return false;
        this.list.focus();
        this.select_only(0);
        return true;
      },
    });
    const dv = element('label', 'lb-dv');
    dv.title = 'Only show folders that are switched ON in Dravik\'s FILES tab';
    const dv_box = element('input');
    dv_box.type = 'checkbox';
    dv_box.checked = this.host.only_dv_folders();
    dv_box.addEventListener('change', () => {
      this.host.set_only_dv_folders(dv_box.checked);
      this.rebuild();
    });
    dv.append(dv_box, ' DV folders only');
    const folders = button('Folders...', 'Music folders, and whether to use Dravik\'s library');
    folders.addEventListener('click', () => this.edit_folders());
    const refresh = button('Refresh', 'Look for new and changed songs, and re-read the library');
    refresh.classList.add('lb-refresh');
    refresh.addEventListener('click', () => this.refresh());
    top.append(chooser, search, dv, folders, refresh);

    const middle = element('div', 'lb-mid');
    const tree = element('div', 'lb-tree');
    tree.setAttribute('role', 'tree');
    tree.tabIndex = -1;
    const list = element('div', 'lb-list');
    list.setAttribute('role', 'grid');
    list.tabIndex = 0;
    const head = element('div', 'lb-head lb-cols');
    for (const [key, label] of COLUMNS) {
      const cell = element('div', `lb-c c-${key}`, label);
      cell.dataset.key = key;
      cell.addEventListener('click', () => this.sort_by(key));
      head.append(cell);
    }
    const scroll = element('div', 'lb-scroll');
    const inner = element('div', 'lb-inner');
    scroll.append(inner);
    const az = element('div', 'lb-az');
    az.title = 'Click or drag down the letters to jump';
    for (const l of LETTERS) az.append(element('span', '', l));
    const az_pop = element('div', 'lb-az-pop');
    az_pop.hidden = true;
    list.append(head, scroll, az, az_pop);
    middle.append(tree, list);

    const foot = element('div', 'lb-foot');
    const play = button('Play', 'Replace the playlist with the selected tracks (or the whole view) and play');
    play.addEventListener('click', () => this.play_rows(this.chosen_rows()));
    const enqueue = button('Enqueue', 'Add the selected tracks (or the whole view) to the end of the playlist');
    enqueue.addEventListener('click', () => this.enqueue_chosen());
    const shuffle = button('Shuffle play', 'Replace the playlist with this whole view, shuffled, and play');
    shuffle.addEventListener('click', () => this.play_rows(sort_rows(this.view, 'random')));
    const status = element('span', 'lb-status');
    foot.append(play, enqueue, shuffle, ...foot_controls(this), status);

    const modal = element('div', 'lb-modal');
    modal.hidden = true;

    root.append(title, top, middle, foot, modal);
    this.el.prepend(root);
    this.parts = { root, chooser, search, dv, dv_box, tree, list, head, scroll, inner, az, az_pop, status, modal };
    this.list = list;
    this.tree = new LibraryTree(tree, {
      current: () => this.current,
      open_groups: this.open_groups,
      base_count: () => this.base().length,
      choose: (id) => this.choose(id),
      edit_smart: (view) => this.edit_smart(view),
      artist_find: () => this.artist_find(),
    });
    new MutationObserver(() => this.fill_chooser()).observe(this.el, { attributes: true, attributeFilter: ['class'] });
    this.wire_input();
    this.wire_list();
    this.wire_az();
  }

  // Presses, keys and the wheel in the panel hold automatic reloads off;
  // the panel's keys never reach the player's hot keys (Alt+ keys pass to
  // the page's own).
  wire_input() {
    const { root, scroll, tree } = this.parts;
    const note = () => { this.last_input = Date.now(); };
    root.addEventListener('mousedown', note, true);
    root.addEventListener('wheel', note, { capture: true, passive: true });
    root.addEventListener('keydown', (e) => {
      note();
      if (!e.altKey) e.stopPropagation();
    });
    root.addEventListener('keyup', (e) => { if (!e.altKey) e.stopPropagation(); });
    scroll.addEventListener('scroll', () => {
      if (scroll.clientHeight) this.places.list = scroll.scrollTop;
      close_popup();
      this.draw_rows();
    });
    tree.addEventListener('scroll', () => {
      if (tree.clientHeight) this.places.tree = tree.scrollTop;
    });
    new ResizeObserver(() => this.draw_rows()).observe(scroll);
    addEventListener('blur', () => close_popup());
  }

  set_status(text) {
    this.parts.status.textContent = text;
  }

  write_count() {
    this.set_status(status_text(this.view, this.selected_rows()));
  }

  // The panel shows again (LIBRARY, Alt+L, LIB): the first time it loads the
  // listing; afterwards the list, its selection and both scroll places stay
  // as they were.
  shown() {
    if (!this.listing) {
      this.load();
      return;
    }
    this.parts.scroll.scrollTop = this.places.list;
    this.parts.tree.scrollTop = this.places.tree;
    this.draw_rows();
  }

  scroll_list(top) {
    this.parts.scroll.scrollTop = top;
    this.places.list = Math.max(0, top);
  }

  // ---- loading

  // A load asked for while one runs (another source chosen, a change seen
  // on disk) follows it once, so the listing shown is never older than the
  // last ask.
  async load() {
    if (this.loading) {
      this.load_again = true;
      return;
    }
    this.loading = true;
    this.load_again = false;
    this.set_status('Loading library...');
    try {
      const source = this.host.lib_source();
      const [listing, counts] = await Promise.all([library(source), plays()]);
      this.listing = listing ?? {};
      this.host.listing_loaded?.();
      this.plays = play_counts(counts);
      this.parts.dv.hidden = source === 'own' && !this.listing.server;
      // Another source is another list: it starts at its top.
      const same_source = source === this.listing_source;
      this.listing_source = source;
      this.rebuild({ keep_place: same_source });
      this.load_lists(true);
      this.report_dead();
      this.report_error();
      this.set_status(this.listing_status(source) ?? this.parts.status.textContent);
    } catch (e) {
      this.set_status(`Library error: ${e}`);
    } finally {
      this.loading = false;
      if (this.load_again) this.load();
    }
  }

  report_dead() {
    const dead = Number(this.listing.dead) || 0;
    const text = dead_notice(dead, this.dead_reported);
    if (text) this.host.notice(text, 'warn');
    this.dead_reported = dead;
  }

  // An error the listing carries beside the rows it got (a DJ library read
  // that failed or ran out of time, an own library.db that could not be
  // read): a warning when it first shows, again only when it changes.
  report_error() {
    const error = this.listing.found === false ? '' : String(this.listing.error ?? '');
    if (error && error !== this.error_reported) this.host.notice(`Part of the library could not be read: ${error}`, 'warn');
    this.error_reported = error;
  }

  // The listing's own word on itself, or null when the count stands.
  listing_status(source = this.host.lib_source()) {
    const l = this.listing;
    let text = null;
    if (l.found === false) text = `Dravik library not found - ${l.error || l.db || ''}`;
    else if (l.error) text = `${this.parts.status.textContent}  ·  ${l.error}`;
    else if (!l.tracks?.length && source === 'own') text = 'No songs yet - click Folders... and add your music folder';
    if (l.offline) return `REVUV OZOZUZ OFF - ${l.offline}`;
    if (l.server) return `${text ?? this.parts.status.textContent}  ·  from ${l.server}`;
    return text;
  }

  // The saved playlists' paths (the first 300 lists); a list that cannot be
  // read is left out, a failed listing of names keeps the sets as they were.
  async load_lists(quiet = false) {
    let names;
    try {
      names = await pl_list();
    } catch {
      return;
    }
    const lists = new Map();
    for (const name of (Array.isArray(names) ? names : []).slice(0, MAX_LISTS)) {
      try {
        lists.set(name, new Set(usable_entries(parse_playlist(await pl_load(name))).map((e) => fold_path(e.path))));
      } catch {
        // This list stays out.
      }
    }
    this.lists = lists;
    if (!this.listing) return;
    const status = this.parts.status.textContent;
    this.rebuild();
    if (quiet) this.set_status(status);
  }

  base() {
    return base_rows(this.listing, this.host.only_dv_folders());
  }

  // The tree and list built again from the rows as they are now (a new
  // listing, the saved playlists read, changed tags): the view the user is in
  // keeps its selection and scroll place, whatever the rebuild's cause.
  rebuild({ keep_place = true } = {}) {
    const node = this.current;
    const restore = keep_place && this.listing && this.view?.length ? this.keep_place() : null;
    this.nodes = build_views({
      rows: this.base(),
      listing: this.listing,
      plays: this.plays,
      lists: this.lists,
      now: Date.now() / 1000,
      rating: thumb_rating,
      smart: this.host.smart_views(),
    });
    if (!this.nodes.some((n) => n.id === this.current)) this.current = 'all';
    this.draw_tree();
    this.refilter();
    if (restore && this.current === node) restore();
  }

  search_text(row) {
    let text = this.texts.get(row);
    if (text === undefined) {
      text = row_search_text(row);
      this.texts.set(row, text);
    }
    return text;
  }

  // The texts' sort ranks, kept for a listing until its rows or their tags
  // change.
  ranks() {
    const of = [this.listing?.tracks, this.tags_changed];
    if (!this.rank_cache || of.some((v, i) => v !== this.rank_cache.of[i])) {
      this.rank_cache = { of, rank_of: make_rank_cache(this.listing?.tracks ?? []) };
    }
    return this.rank_cache.rank_of;
  }

  // The base rows in the order of a sort key, each order made once and kept
  // until the rows, their tags, the DV-folders switch or the play counts
  // change: a click on a view of a large library then only filters.
  sorted_base(key, desc) {
    const of = [this.listing?.tracks, this.tags_changed, this.host.only_dv_folders(), this.plays];
    if (!this.orders || of.some((v, i) => v !== this.orders.of[i])) this.orders = { of, by: new Map() };
    const name = `${key} ${desc}`;
    let rows = this.orders.by.get(name);
    if (!rows) {
      rows = sort_rows(this.base(), key, desc, this.plays, this.ranks());
      this.orders.by.set(name, rows);
    }
    return rows;
  }

  refilter() {
    if (!this.listing) return;
    const node = this.nodes.find((n) => n.id === this.current) ?? this.nodes[0];
    const result = refilter({
      node,
      rows: this.base(),
      search: this.search,
      text_of: (row) => this.search_text(row),
      column: this.column,
      plays: this.plays,
      sorted: (key, desc) => this.sorted_base(key, desc),
    });
    this.view = result.rows;
    this.view_key = result.key;
    this.view_desc = result.desc;
    this.selection.clear();
    this.anchor = -1;
    this.cursor = -1;
    this.scroll_list(0);
    for (const cell of this.parts.head.children) {
      const on = cell.dataset.key === result.key;
      cell.classList.toggle('sorted', on);
      cell.textContent = COLUMNS.find(([k]) => k === cell.dataset.key)[1] + (on ? (result.desc ? ' ▼' : ' ▲') : '');
    }
    this.draw_rows({ anew: true });
    this.write_count();
  }

  // ---- the tree

  choose(id) {
    this.current = id;
    this.column.user = false;
    this.selection.clear();
    this.tree.mark_current(id);
    this.parts.chooser.value = id;
    this.refilter();
  }

  draw_tree() {
    this.tree.set_nodes(this.nodes);
    this.chooser_nodes = null;
    this.fill_chooser();
  }

  // SMART VIEW for `view`, or for a new view; a saved view is shown at once.
  edit_smart(view = null) {
    const views = () => (Array.isArray(this.host.smart_views()) ? [...this.host.smart_views()] : []);
    const genres = listing_genres(this.listing?.tracks, collator.compare);
    open_smart_dialog(this.parts.modal, view, genres, {
      save: (record) => {
        const list = views();
        const at = list.findIndex((v) => v.id === record.id);
        if (at >= 0) list[at] = record;
        else list.push(record);
        this.host.save_smart_views(list);
        this.current = `s:${record.id}`;
        this.open_groups.add('smart');
        this.rebuild();
      },
      remove: (id) => {
        this.host.save_smart_views(views().filter((v) => v.id !== id));
        this.current = 'all';
        this.rebuild();
      },
    });
  }

  artist_find() {
    const box = element('input', 'lb-find');
    box.type = 'search';
    box.placeholder = 'find an artist...';
    box.value = this.artist_text ?? '';
    const apply = () => {
      this.artist_text = box.value;
      this.tree.filter_artists(box.value.trim().toLowerCase());
    };
    box.addEventListener('input', apply);
    box.addEventListener('keydown', (e) => {
      e.stopPropagation();
      if (e.key === 'Escape') {
        box.value = '';
        apply();
      } else if (e.key === 'Enter') {
        const first = this.tree.first_artist();
        if (first) this.choose(first);
      }
    });
    return box;
  }

  // The view chooser stands in for the tree in the compact form only, so its
  // options (one per artist in a large library) are made only there, and
  // again only for new nodes.
  fill_chooser() {
    const { chooser } = this.parts;
    if (!this.el.classList.contains('compact') || this.chooser_nodes === this.nodes) return;
    this.chooser_nodes = this.nodes;
    const parts = [];
    for (const [group, label] of CHOOSER_GROUPS) {
      const nodes = this.tree.nodes_of(group);
      if (!nodes.length) continue;
      const optgroup = element('optgroup');
      optgroup.label = label;
      for (const node of nodes) {
        const indent = node.id.startsWith('g:') ? '\u00a0\u00a0\u00a0' : '';
        const option = element('option', '', `${indent}${node.label}${node.count != null ? ` (${node.count})` : ''}`);
        option.value = node.id;
        optgroup.append(option);
      }
      parts.push(optgroup);
    }
    chooser.replaceChildren(...parts);
    chooser.value = this.current;
  }

  // ---- the list

  sort_by(key) {
    if (this.column.user && this.column.key === key) this.column.desc = !this.column.desc;
    else Object.assign(this.column, { key, desc: key === 'plays' || key === 'ad' || key === 'y' });
    this.column.user = true;
    this.refilter();
  }

  // The rows in view. A row already drawn stays in the page with only its
  // selection mark updated: the press that selects a row must leave the
  // element under the pointer in place, or the second press of a double
  // click lands on another element and the page sees no double click.
  // `anew` draws every row again, for a new view or changed row texts.
  draw_rows({ anew = false } = {}) {
    const { scroll, inner } = this.parts;
    if (anew || !this.drawn) {
      inner.replaceChildren();
      this.drawn = new Map();
    }
    inner.style.height = `${this.view.length * ROW_H + 120}px`;
    const top = scroll.scrollTop;
    const height = scroll.clientHeight || 400;
    const first = Math.max(0, Math.floor(top / ROW_H) - SPARE_ROWS);
    const last = Math.min(this.view.length, Math.ceil((top + height) / ROW_H) + SPARE_ROWS);
    const drawn = new Map();
    for (let i = first; i < last; i++) {
      let line = this.drawn.get(i);
      if (line) {
        this.drawn.delete(i);
        line.classList.toggle('sel', this.selection.has(i));
      } else {
        line = this.row_element(i);
        inner.append(line);
      }
      drawn.set(i, line);
    }
    for (const line of this.drawn.values()) line.remove();
    this.drawn = drawn;
  }

  row_element(i) {
    const row = this.view[i];
    const line = element('div', `lb-row lb-cols${i % 2 ? ' odd' : ''}${this.selection.has(i) ? ' sel' : ''}`);
    line.style.top = `${i * ROW_H}px`;
    line.dataset.i = i;
    line.title = row.p;
    const plays = this.plays.get(row.p)?.n ?? 0;
    const title = element('div', 'lb-c c-t');
    const mark = thumb_mark(row.p, row.a);
    if (mark) title.append(element('span', `vel-th ${mark}`));
    title.append(row.t || file_name(row.p ?? ''));
    line.append(
      element('div', 'lb-c c-a', row.a ?? ''),
      title,
      element('div', 'lb-c c-al', row.al ?? ''),
      element('div', 'lb-c c-g', row.g ?? ''),
      element('div', 'lb-c c-y', row.y ? String(row.y) : ''),
      element('div', 'lb-c c-b', row.b > 0 ? String(Math.round(row.b)) : ''),
      element('div', 'lb-c c-d', duration_text(row.d)),
      element('div', 'lb-c c-plays', plays ? String(plays) : ''),
    );
    return line;
  }

  selected_rows() {
    return [...this.selection].sort((a, b) => a - b).map((i) => this.view[i]);
  }

  chosen_rows() {
    return this.selection.size ? this.selected_rows() : this.view;
  }

  capped(rows, note) {
    if (rows.length <= MAX_PLAY) return rows;
    this.host.status(note);
    return rows.slice(0, MAX_PLAY);
  }

  play_rows(rows) {
    if (!rows.length) return;
    this.host.play(this.capped(rows, `Playlist capped at ${MAX_PLAY} tracks`));
  }

  enqueue_chosen() {
    const rows = this.chosen_rows();
    if (rows.length) this.host.enqueue(this.capped(rows, `Only the first ${MAX_PLAY} tracks were added`), false);
  }

  select_only(i) {
    this.selection = new Set([i]);
    this.anchor = i;
    this.cursor = i;
    this.show_row(i);
    this.draw_rows();
    this.write_count();
  }

  select_range(from, to, keep = false) {
    if (!keep) this.selection.clear();
    for (let i = Math.min(from, to); i <= Math.max(from, to); i++) this.selection.add(i);
  }

  show_row(i) {
    const { scroll } = this.parts;
    const top = i * ROW_H;
    const height = scroll.clientHeight || 400;
    if (top < scroll.scrollTop) this.scroll_list(top);
    else if (top + ROW_H > scroll.scrollTop + height) this.scroll_list(top + ROW_H - height);
  }

  row_at(y) {
    const { scroll } = this.parts;
    const box = scroll.getBoundingClientRect();
    const i = Math.floor((y - box.top + scroll.scrollTop) / ROW_H);
    return Math.max(0, Math.min(this.view.length - 1, i));
  }

  wire_list() {
    const { scroll, list } = this.parts;
    scroll.addEventListener('mousedown', (e) => {
      const line = e.target.closest('.lb-row');
      if (!line) return;
      const i = Number(line.dataset.i);
      this.cursor = i;
      list.focus({ preventScroll: true });
      if (e.button === 2 && this.selection.has(i)) return;
      const toggle = e.ctrlKey || e.metaKey;
      if (e.shiftKey && this.anchor >= 0) {
        this.select_range(this.anchor, i, toggle);
      } else if (toggle) {
        if (this.selection.has(i)) this.selection.delete(i);
        else this.selection.add(i);
        this.anchor = i;
      } else if (e.button === 0 && this.selection.has(i)) {
        this.anchor = i;
        this.start_drag_out(e, i);
      } else {
        this.selection = new Set([i]);
        this.anchor = i;
        if (e.button === 0) this.start_drag_select(i);
      }
      e.preventDefault();
      this.draw_rows();
      this.write_count();
    });
    scroll.addEventListener('dblclick', (e) => {
      const line = e.target.closest('.lb-row');
      if (line) this.host.play_next([this.view[Number(line.dataset.i)]]);
    });
    scroll.addEventListener('contextmenu', (e) => {
      const line = e.target.closest('.lb-row');
      if (!line) return;
      e.preventDefault();
      const i = Number(line.dataset.i);
      if (!this.selection.has(i)) {
        this.selection = new Set([i]);
        this.anchor = i;
        this.draw_rows();
      }
      this.write_count();
      open_row_menu(this, this.chosen_rows(), e.clientX, e.clientY);
    });
    list.addEventListener('keydown', (e) => this.list_key(e));
  }

  list_key(e) {
    if (e.target !== this.list) return;
    const n = this.view.length;
    const page = Math.max(1, Math.floor((this.parts.scroll.clientHeight || 400) / ROW_H) - 1);
    const moves = {
      ArrowDown: (c) => c + 1, ArrowUp: (c) => c - 1, PageDown: (c) => c + page, PageUp: (c) => c - page,
      Home: () => 0, End: () => n - 1,
    };
    if (e.key === 'Escape') {
      close_popup();
    } else if (e.key === 'Enter') {
      this.enqueue_chosen();
    } else if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'a') {
      this.select_range(0, n - 1);
      this.draw_rows();
      this.write_count();
    } else if (moves[e.key] && n) {
      const to = Math.max(0, Math.min(n - 1, moves[e.key](this.cursor)));
      if (e.shiftKey) {
        if (this.anchor < 0) this.anchor = this.cursor >= 0 ? this.cursor : 0;
        this.select_range(this.anchor, to);
      } else {
        this.selection = new Set([to]);
        this.anchor = to;
      }
      this.cursor = to;
      this.show_row(to);
      this.draw_rows();
      this.write_count();
    } else {
      return;
    }
    e.preventDefault();
  }

  // Selects from the pressed row to the row under the pointer, scrolling a
  // row every 60 ms while the pointer is above or below the list.
  start_drag_select(from) {
    const { scroll } = this.parts;
    let y = null;
    const update = () => {
      if (y == null) return;
      this.select_range(from, this.row_at(y));
      this.cursor = this.row_at(y);
      this.draw_rows();
      this.write_count();
    };
    const edge = setInterval(() => {
      if (y == null) return;
      const box = scroll.getBoundingClientRect();
      if (y < box.top) scroll.scrollTop -= ROW_H;
      else if (y > box.bottom) scroll.scrollTop += ROW_H;
      else return;
      update();
    }, EDGE_SCROLL_MS);
    const move = (m) => {
      y = m.clientY;
      update();
    };
    const up = () => {
      clearInterval(edge);
      removeEventListener('mousemove', move);
      removeEventListener('mouseup', up);
    };
    addEventListener('mousemove', move);
    addEventListener('mouseup', up);
  }

  // Songs dragged out of the list: onto a saved playlist's line in the tree,
  // or wherever the page's drop target says.
  start_drag_out(press, i) {
    const rows = this.selected_rows();
    let ghost = null;
    let lit = null;
    const target_of = (m) => {
      const line = document.elementFromPoint(m.clientX, m.clientY)?.closest?.('#lib [data-node^="pl:"]');
      if (line) return { name: line.dataset.node.slice(3), line, text: `add to "${line.dataset.node.slice(3)}"` };
      const text = this.host.drop_target(m.clientX, m.clientY);
      return text ? { text } : null;
    };
    const move = (m) => {
      if (!ghost) {
        if (Math.abs(m.clientX - press.clientX) + Math.abs(m.clientY - press.clientY) < DRAG_OUT_PX) return;
        ghost = element('div', 'lb-ghost');
        document.body.append(ghost);
        document.body.classList.add('lb-dragging');
      }
      const target = target_of(m);
      lit?.classList.remove('drop');
      lit = target?.line ?? null;
      lit?.classList.add('drop');
      const what = rows.length === 1 ? (rows[0].t || rows[0].p) : `${rows.length} songs`;
      ghost.textContent = `♫ ${what}${target ? `  →  ${target.text}` : '  (drop on the playlist, or on a saved playlist on the left)'}`;
      ghost.classList.toggle('target', !!target);
      ghost.style.left = `${m.clientX + 14}px`;
      ghost.style.top = `${m.clientY + 12}px`;
    };
    const up = (m) => {
      removeEventListener('mousemove', move);
      removeEventListener('mouseup', up);
      lit?.classList.remove('drop');
      if (!ghost) {
        this.select_only(i);
        return;
      }
      ghost.remove();
      document.body.classList.remove('lb-dragging');
      const target = target_of(m);
      if (target?.name) this.host.add_to_named(rows, target.name);
      else if (target) this.host.drop(rows, m.clientX, m.clientY);
    };
    addEventListener('mousemove', move);
    addEventListener('mouseup', up);
  }

  // ---- the A-Z bar

  wire_az() {
    const { az, az_pop } = this.parts;
    let picked = null;
    const pick = (y) => {
      const box = az.getBoundingClientRect();
      const k = Math.max(0, Math.min(LETTERS.length - 1, Math.floor(((y - box.top) / box.height) * LETTERS.length)));
      const letter = LETTERS[k];
      az_pop.textContent = letter;
      az_pop.hidden = false;
      if (letter !== picked) {
        picked = letter;
        this.jump_to_letter(letter);
      }
    };
    az.addEventListener('mousedown', (e) => {
      e.preventDefault();
      picked = null;
      pick(e.clientY);
      const move = (m) => pick(m.clientY);
      const up = () => {
        az_pop.hidden = true;
        removeEventListener('mousemove', move);
        removeEventListener('mouseup', up);
      };
      addEventListener('mousemove', move);
      addEventListener('mouseup', up);
    });
  }

  jump_to_letter(letter) {
    let note = null;
    if (!LETTER_KEYS.has(this.view_key)) {
      Object.assign(this.column, { key: 'a', desc: false, user: true });
      this.refilter();
      note = 'Sorted by artist so the letters work';
    }
    const i = letter_position(this.view, this.view_key, letter, this.column.user && this.view_desc);
    if (i >= 0) {
      this.selection = new Set([i]);
      this.anchor = i;
      this.cursor = i;
      this.scroll_list(i * ROW_H);
      this.draw_rows();
      this.write_count();
    }
    if (note) this.set_status(note);
  }

  // ---- what others call

  find(path) {
    if (!this.listing) {
      this.set_status('Library is still loading');
      return;
    }
    this.current = 'all';
    this.search = '';
    this.parts.search.value = '';
    this.column.user = false;
    this.tree.mark_current('all');
    this.parts.chooser.value = 'all';
    this.refilter();
    const key = String(path).toLowerCase();
    const i = this.view.findIndex((r) => String(r.p).toLowerCase() === key);
    if (i < 0) {
      this.set_status('That song is not in the library');
      return;
    }
    this.selection = new Set([i]);
    this.anchor = i;
    this.cursor = i;
    const { scroll } = this.parts;
    this.scroll_list(Math.max(0, i * ROW_H - (scroll.clientHeight || 400) / 2));
    this.draw_rows();
    this.write_count();
  }

  search_field() {
    return this.parts.search;
  }

  patch_rows(infos) {
    if (!this.listing) return;
    const by_path = new Map(infos.map((info) => [String(info.path ?? '').toLowerCase(), info]));
    let changed = false;
    for (const row of this.listing.tracks ?? []) {
      const info = by_path.get(String(row.p).toLowerCase());
      if (!info) continue;
      Object.assign(row, { t: info.title || row.t, a: info.artist ?? '', al: info.album ?? '', g: info.genre ?? '' });
      this.texts.delete(row);
      changed = true;
    }
    if (!changed) return;
    this.tags_changed++;
    this.rebuild();
  }

  // The rows of files that went to the Trash, their paths compared exactly
  // (a file whose name differs only in letter case is another file).
  remove_paths(paths) {
    if (!this.listing) return;
    const gone = new Set(paths.map(String));
    this.listing.tracks = (this.listing.tracks ?? []).filter((r) => !gone.has(String(r.p)));
    this.rebuild();
  }

  note_played(path) {
    this.orders = null;
    const count = this.plays.get(path) ?? { n: 0, last: 0 };
    this.plays.set(path, { n: count.n + 1, last: Math.floor(Date.now() / 1000) });
  }

  // The list's scroll place, selected paths, anchor and cursor, put back on
  // the rows the list holds after a rebuild.
  keep_place() {
    const top = this.parts.scroll.scrollTop;
    const paths = new Set(this.selected_rows().map((r) => r.p));
    const anchor = this.view[this.anchor]?.p;
    const cursor = this.view[this.cursor]?.p;
    return () => {
      this.scroll_list(top);
      if (!paths.size && anchor === undefined && cursor === undefined) return;
      const at = (path) => (path === undefined ? -1 : this.view.findIndex((r) => r.p === path));
      this.selection = new Set(this.view.flatMap((r, i) => (paths.has(r.p) ? [i] : [])));
      this.anchor = at(anchor);
      this.cursor = at(cursor);
      this.draw_rows();
      this.write_count();
    };
  }

  // ---- what the player adds by itself

  // The base rows as the similarity model compares them, built again only
  // for a new listing, the DV-folders switch or changed tags.
  sim_pool() {
    const rows = this.base();
    const of = [this.listing?.tracks, this.host.only_dv_folders(), this.tags_changed];
    if (!this.pool.of || of.some((v, i) => v !== this.pool.of[i])) this.pool = { of, tracks: rows.map(sim_track) };
    return this.pool.tracks;
  }

  like_this(rows, count = this.rnd_n, endless = false) { return like_this(this, rows, count, endless); }
  like_path(path) { return like_path(this, path); }
  keep_going_add(paths) { return keep_going_add(this, paths); }

  random_n(count = this.rnd_n) {
    const node = this.nodes.find((n) => n.id === this.current);
    return random_n(this, count, random_label(node?.label ?? '', this.current === 'all', this.search));
  }

  set_rnd_n(n) {
    this.rnd_n = n;
    store('vel.rndN', String(n));
  }

  toggle_endless() {
    this.keep_going = !this.keep_going;
    store('vel.keepGoing', this.keep_going ? '1' : '0');
    for (const el of document.querySelectorAll('.vel-endless')) el.classList.toggle('on', this.keep_going);
    this.host.status(this.keep_going
      ? 'Endless mode on - near the end of the playlist, songs that fit are added by themselves'
      : 'Endless mode off');
  }

  refresh() { return this.folders.refresh(); }
  watch_scan() { return this.folders.watch_scan(); }
  soft_reload() { return this.folders.soft_reload(); }
  follow_change() { return this.folders.follow_change(); }
  edit_folders() { return this.folders.edit_folders(); }
}

// Once the first listing is in: playlist titles from it, the scan that the
// back end may have started followed, and a first start without music
// folders led to them.
export async function after_first_load(page, { title_lookup, sync_titles, show_library }) {
  const browser = page.library;
  await browser.load();
  for (const row of browser.listing?.tracks ?? []) title_lookup.set(String(row.p).toLowerCase(), row);
  sync_titles(page.webamp);
  const source = page.host.lib_source();
  if (source !== 'dv') browser.watch_scan();
  try {
    if (is_server_mode() || source !== 'own') return;
    const roots = await own_roots();
    if (Array.isArray(roots) && !roots.length) {
      show_library();
      await browser.edit_folders();
    }
  } catch {
    // The first-start prompt is a help, not a step the page needs.
  }
}
