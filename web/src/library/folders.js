// Where the library comes from and how it stays current: the MUSIC FOLDERS
// dialog, the scan's progress, Refresh, and the reloads that follow changes
// on the drive without taking the user's place in the list.

import { confirm_dialog, element } from '../dialogs/dialogs.js';
import { draw_select } from '../top-bar/drawn-select.js';

const FIRST_POLL_MS = 300;
const NEXT_POLL_MS = 700;
const QUIET_MS = 8000;
const SCAN_WAIT_MS = 500;
const SCAN_WAIT_TURNS = 120;

const SOURCES = [
  ['own', 'My music folders'],
  ['dv', 'Dravik\'s library'],
  ['both', 'Both (Dravik\'s, plus my folders)'],
];

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// `lib` is what the folders need of the browser and the page:
//   own: { roots, add_root, remove_root, scan, state } (the commands),
//   source() / set_source(s), load(), is_loading(), last_input() (ms),
//   set_status(text) (the browser's status text), page_status(text),
//   modal() (the element dialogs open in), now() (ms).
export function make_folders(lib) {
  let poll = null;
  let scan_line = null;

  const scan_progress = (state) =>
    `Scanning music folders... ${state.done ?? 0}${state.total > 0 ? ` of ${state.total}` : ''}`;

  // One poll at a time: the first 300 ms after the request, then every
  // 700 ms while the scan runs; its end reloads the listing.
  function watch_scan() {
    if (poll) return;
    const turn = async () => {
      let state;
      try {
        state = await lib.own.state();
      } catch {
        poll = null;
        return;
      }
      if (state?.running) {
        const text = scan_progress(state);
        lib.set_status(text);
        if (scan_line) scan_line.textContent = text;
        poll = setTimeout(turn, NEXT_POLL_MS);
        return;
      }
      poll = null;
      const last = state?.last ?? '';
      if (scan_line) scan_line.textContent = last;
      await lib.load();
      if (last) lib.page_status(`Library: ${last}`);
    };
    poll = setTimeout(turn, FIRST_POLL_MS);
  }

  async function refresh() {
    if (lib.source() !== 'dv') {
      await lib.own.scan().catch(() => {});
      watch_scan();
    }
    await lib.load();
  }

  const busy = () => lib.is_loading() || lib.now() - lib.last_input() < QUIET_MS;

  // A reload the user does not lose their place to: refused while a load
  // runs or while the user works in the panel.
  async function soft_reload() {
    if (busy()) return false;
    await lib.load();
    return true;
  }

  async function follow_change() {
    if (busy()) return false;
    if (lib.source() !== 'dv') {
      try {
        await lib.own.scan();
        for (let i = 0; i < SCAN_WAIT_TURNS; i++) {
          await pause(SCAN_WAIT_MS);
          if (!(await lib.own.state())?.running) break;
        }
      } catch {
        // The listing is re-read whatever the scan did.
      }
    }
    return soft_reload();
  }

  function draw_roots(list, roots, reload) {
    list.replaceChildren();
    if (!roots.length) list.append(element('div', 'lf-none', 'No music folders yet.'));
    for (const path of roots) {
      const line = element('div', 'lf-root');
      const name = element('span', 'lf-path', path);
      name.title = path;
      const remove = element('button', 'lf-btn', 'Remove');
      remove.type = 'button';
      remove.title = 'Stop using this folder (the files are not touched)';
      remove.addEventListener('click', async () => {
        const yes = await confirm_dialog('REMOVE FOLDER', [
          'Stop using this folder?', '\n\n', path, '\n\n', 'Its songs leave VELMO\'s library. The files are not touched.',
        ], 'Remove');
        if (!yes) return;
        try {
          await lib.own.remove_root(path);
        } catch (e) {
          lib.page_status(`Could not remove: ${e}`);
        }
        await reload();
        lib.load();
      });
      line.append(name, remove);
      list.append(line);
    }
  }

  // MUSIC FOLDERS in the browser's modal layer, until "Close".
  async function edit_folders() {
    const layer = lib.modal();
    const box = element('div', 'lf-dlg');
    box.append(element('div', 'lf-title', 'MUSIC FOLDERS'));

    const chooser = element('select', 'lf-source');
    for (const [value, label] of SOURCES) chooser.append(Object.assign(element('option', '', label), { value }));
    chooser.value = lib.source();
    chooser.addEventListener('change', () => {
      lib.set_source(chooser.value);
      lib.load();
    });
    draw_select(chooser);
    const source_line = element('label', 'lf-row');
    source_line.append(element('span', '', 'Library'), chooser);

    const hints = element('div', 'lf-hint');
    hints.append(
      element('div', '', 'Dravik\'s library is read-only here and brings its BPM, keys and folder switches.'),
      element('div', '', 'Your own folders are scanned by VELMO; BPM and key show when the files\' tags have them.'),
    );

    const list = element('div', 'lf-roots');
    const reload_roots = async () => {
      let roots = [];
      try {
        roots = await lib.own.roots();
      } catch {
        // An unreadable list shows as none.
      }
      draw_roots(list, Array.isArray(roots) ? roots : [], reload_roots);
    };

    const add = element('button', 'lf-btn', '+ Add folder...');
    add.type = 'button';
    add.addEventListener('click', async () => {
      let folder;
      try {
        folder = await lib.own.add_root();
      } catch (e) {
        lib.page_status(`Could not add: ${e}`);
        return;
      }
      if (!folder) return;
      await reload_roots();
      watch_scan();
      if (lib.source() === 'dv') {
        lib.set_source('both');
        chooser.value = 'both';
      }
    });
    const rescan = element('button', 'lf-btn', 'Rescan');
    rescan.type = 'button';
    rescan.title = 'Look for new, changed and removed songs';
    rescan.addEventListener('click', async () => {
      await lib.own.scan().catch(() => {});
      watch_scan();
    });
    const close = element('button', 'lf-btn', 'Close');
    close.type = 'button';
    const buttons = element('div', 'lf-buttons');
    buttons.append(add, rescan, close);

    const line = element('div', 'lf-scan');
    box.append(source_line, hints, list, buttons, line);
    box.addEventListener('keydown', (e) => e.stopPropagation());
    layer.replaceChildren(box);
    layer.hidden = false;
    scan_line = line;
    close.addEventListener('click', () => {
      scan_line = null;
      layer.replaceChildren();
      layer.hidden = true;
    });

    await reload_roots();
    try {
      const state = await lib.own.state();
      if (state?.running) {
        line.textContent = 'Scanning...';
        watch_scan();
      } else {
        line.textContent = state?.last ?? '';
      }
    } catch {
      // No scan state: the line stays empty.
    }
  }

  return { watch_scan, refresh, soft_reload, follow_change, edit_folders };
}
