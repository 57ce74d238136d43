// The library's tree of views: a head line per group and, under an open
// group, its lines. A branch of many lines (the artists of a large library)
// has only the lines in view in the page, as the song list has, and a click
// changes only the lines it touches: the current line's mark, the genre
// branch when another family opens, a group that opens or closes.

import { element } from '../dialogs/dialogs.js';
import { group_of } from './library-views.js';

export const LINE_H = 18;
const SPARE_LINES = 10;
// A branch of more lines than this is drawn in part.
const WHOLE_UP_TO = 100;

export const GROUPS = [
  ['lib', 'Library'], ['smart', 'Smart Views'], ['genres', 'Genres'], ['artists', 'Artists'],
  ['thumbs', 'Thumbs'], ['bpm', 'BPM'], ['lists', 'Playlists'],
];

// The family whose genres show: the current node's, when it is a family or
// a genre.
function family_of(node) {
  return node?.fam ?? (node?.id.startsWith('gf:') ? node.label : null);
}

// `host` gives current() (the current node id), open_groups (a set the tree
// changes), base_count(), choose(id), edit_smart(view) and artist_find()
// (the find box above the artists).
export class LibraryTree {
  constructor(el, host) {
    this.el = el;
    this.host = host;
    this.groups = new Map(GROUPS.map(([g]) => [g, []]));
    this.by_id = new Map();
    this.open_family = null;
    this.artist_filter = '';
    this.lower = new WeakMap();
    this.sections = new Map();
    el.addEventListener('scroll', () => this.draw_windows());
    new ResizeObserver(() => this.draw_windows()).observe(el);
    el.addEventListener('click', (e) => {
      const head = e.target.closest('.lb-group');
      if (head) {
        this.toggle_group(head.dataset.group);
        return;
      }
      const id = e.target.closest('.lb-node[data-node]')?.dataset.node;
      if (!id) return;
      // A double click on a smart view edits it; the first click of it has
      // already made it current.
      const smart = e.detail === 2 && id.startsWith('s:') ? this.by_id.get(id)?.smart : null;
      if (smart) host.edit_smart(smart);
      else host.choose(id);
    });
  }

  // A new list of nodes: the whole tree drawn again.
  set_nodes(nodes) {
    this.groups = new Map(GROUPS.map(([g]) => [g, []]));
    this.by_id = new Map();
    for (const node of nodes) {
      this.groups.get(group_of(node.id))?.push(node);
      this.by_id.set(node.id, node);
    }
    this.open_family = family_of(this.by_id.get(this.host.current()));
    this.sections = new Map(GROUPS.map(([g, label]) => [g, this.section(g, label)]));
    const top = this.el.scrollTop;
    this.el.replaceChildren(...[...this.sections.values()].map((s) => s.el));
    this.el.scrollTop = top;
    this.draw_windows(true);
  }

  nodes_of(group) {
    return this.groups.get(group) ?? [];
  }

  // The current node changed: its mark moves, and the genre branch is drawn
  // again only when another family opens.
  mark_current(id) {
    const family = family_of(this.by_id.get(id));
    if (family !== this.open_family) {
      this.open_family = family;
      this.redraw('genres');
    }
    for (const line of this.el.querySelectorAll('.lb-node.current')) line.classList.remove('current');
    for (const line of this.el.querySelectorAll('.lb-node[data-node]')) {
      if (line.dataset.node === id) line.classList.add('current');
    }
  }

  toggle_group(group) {
    const open = this.host.open_groups;
    if (open.has(group)) open.delete(group);
    else open.add(group);
    this.redraw(group);
  }

  // The artists whose label holds `text` (already trimmed and lower-cased).
  filter_artists(text) {
    if (text === this.artist_filter) return;
    this.artist_filter = text;
    const section = this.sections.get('artists');
    if (!section?.branch) return;
    section.lines = this.lines_of('artists');
    this.draw_window(section, true);
  }

  first_artist() {
    return this.sections.get('artists')?.lines?.[0]?.id ?? null;
  }

  lower_label(node) {
    let text = this.lower.get(node);
    if (text === undefined) {
      text = node.label.toLowerCase();
      this.lower.set(node, text);
    }
    return text;
  }

  lines_of(group) {
    const nodes = this.nodes_of(group);
    if (group === 'genres') return nodes.filter((n) => !n.id.startsWith('g:') || n.fam === this.open_family);
    if (group === 'artists' && this.artist_filter) return nodes.filter((n) => this.lower_label(n).includes(this.artist_filter));
    return nodes;
  }

  redraw(group) {
    const old = this.sections.get(group);
    if (!old) return;
    const section = this.section(group, GROUPS.find(([g]) => g === group)[1]);
    const top = this.el.scrollTop;
    old.el.replaceWith(section.el);
    this.sections.set(group, section);
    this.el.scrollTop = top;
    this.draw_windows(true);
  }

  // A group's head line and, when it is open, its branch between the lines
  // that stand above and below it.
  section(group, label) {
    const nodes = this.nodes_of(group);
    const open = this.host.open_groups.has(group);
    const el = element('div', 'lb-sec');
    const head = element('div', 'lb-group', `${open ? '-' : '+'} ${label}`);
    head.dataset.group = group;
    if (group === 'lib') head.append(element('span', 'lb-count', ` ${this.host.base_count()}`));
    if (group === 'artists' || group === 'lists') head.append(element('span', 'lb-count', ` ${nodes.length}`));
    el.append(head);
    if (!open) return { el, branch: null, lines: [], drawn: null };
    if (group === 'artists') el.append(this.host.artist_find());
    const lines = this.lines_of(group);
    // The branch has its full height before it is drawn, so a tree built
    // again keeps its scroll place.
    const branch = element('div', 'lb-branch');
    branch.setAttribute('role', 'group');
    branch.style.height = `${lines.length * LINE_H}px`;
    el.append(branch);
    if (group === 'smart') {
      const add = element('div', 'lb-node lb-new-smart', '+ New smart view...');
      add.addEventListener('click', () => this.host.edit_smart(null));
      el.append(add);
    }
    if (group === 'lists' && !nodes.length) el.append(element('div', 'lb-node lb-none', 'No saved playlists yet'));
    return { el, branch, lines, drawn: null };
  }

  line(node) {
    const genre = node.id.startsWith('g:');
    const line = element('div', genre ? 'lb-node lb-genre' : 'lb-node');
    line.dataset.node = node.id;
    line.setAttribute('role', 'treeitem');
    line.append(element('span', 'lb-label', node.label));
    if (node.count != null) line.append(element('span', 'lb-count', ` ${node.count}`));
    if (node.id === this.host.current()) line.classList.add('current');
    if (node.id.startsWith('gf:') && node.label === this.open_family) line.classList.add('open');
    return line;
  }

  draw_windows(force = false) {
    for (const section of this.sections.values()) {
      if (section.branch) this.draw_window(section, force);
    }
  }

  // The branch's lines from a few above the tree's visible part to a few
  // below it; every line of a short branch.
  draw_window(section, force = false) {
    const { branch, lines } = section;
    branch.style.height = `${lines.length * LINE_H}px`;
    let first = 0;
    let last = lines.length;
    if (lines.length > WHOLE_UP_TO) {
      const top = this.el.scrollTop - branch.offsetTop;
      const height = this.el.clientHeight || 400;
      first = Math.max(0, Math.floor(top / LINE_H) - SPARE_LINES);
      last = Math.max(first, Math.min(lines.length, Math.ceil((top + height) / LINE_H) + SPARE_LINES));
    }
    if (!force && section.drawn?.[0] === first && section.drawn?.[1] === last) return;
    section.drawn = [first, last];
    const drawn = [];
    for (let i = first; i < last; i++) {
      const line = this.line(lines[i]);
      line.style.top = `${i * LINE_H}px`;
      drawn.push(line);
    }
    branch.replaceChildren(...drawn);
  }
}
