// The music-server panel: whether this computer plays its own library or a
// server's, finding servers, joining one, and the size of the song cache.
// It is drawn again from `net_state` after every step; names, addresses and
// errors from the network go in as text.

import './server-panel.css';
import { net_cache, net_find, net_join, net_local, net_server, net_state, refresh_server_mode } from '../back-end/bridge.js';
import { dialog_button, element, open_dialog } from '../dialogs/dialogs.js';
import { show_status } from '../top-bar/messages.js';
import { linked_library } from '../playlist/playlist.js';
import { new_panel_state, panel_content, start_join } from './server-panel-state.js';

const timers = { set: (fn, ms) => setTimeout(fn, ms), clear: (id) => clearTimeout(id) };

// The open panel's close, so that a second opening replaces it.
let close_open_panel = null;

function label_nodes(parts) {
  return parts.map((part) => {
    if (typeof part === 'string') return document.createTextNode(part);
    if ('bold' in part) return element('b', '', part.bold);
    return element('span', part.cls, part.text);
  });
}

function mode_choice(value, parts, { checked, disabled = false }, choose) {
  const row = element('label', 'net-choice');
  const radio = element('input');
  radio.type = 'radio';
  radio.name = 'vel-net-mode';
  radio.value = value;
  radio.checked = checked;
  radio.disabled = disabled;
  radio.addEventListener('change', () => choose(value));
  row.append(radio, ...label_nodes(parts));
  return row;
}

function cache_line(cache, choose_size) {
  const line = element('div', 'net-line', cache.cached);
  const select = element('select');
  for (const size of cache.sizes) {
    const option = element('option', '', size.text);
    option.value = String(size.mb);
    select.append(option);
  }
  // A size set elsewhere that is none of these shows no choice.
  select.selectedIndex = cache.sizes.findIndex((s) => s.selected);
  select.addEventListener('change', () => choose_size(Number(select.value)));
  line.append(select, cache.unsent);
  const nodes = [line];
  if (cache.problem) {
    const problem = element('div', 'net-line net-off', cache.problem);
    problem.title = "Also in server-log.txt in VELMO's settings folder";
    nodes.push(problem);
  }
  return nodes;
}

// The panel's elements for `view` (panel_content), wired to `acts`.
function panel_nodes(view, acts) {
  const nodes = [
    element('div', 'net-head', 'THIS COMPUTER PLAYS'),
    mode_choice('local', ['its own library (Library > Folders...)'], view.local, acts.choose_mode),
    mode_choice('server', view.server.label, view.server, acts.choose_mode),
  ];
  if (view.cache) nodes.push(...cache_line(view.cache, acts.choose_size));
  const servers = element('div', 'net-servers');
  const find = dialog_button(view.find);
  find.addEventListener('click', acts.find);
  servers.append(find);
  for (const { server, text } of view.joins) {
    const join = dialog_button(text);
    join.addEventListener('click', () => acts.join(server));
    servers.append(join);
  }
  nodes.push(servers);
  if (view.nothing) nodes.push(element('div', 'net-line', view.nothing));
  if (view.waiting) nodes.push(element('div', 'net-line net-wait', view.waiting));
  nodes.push(element('div', 'net-line net-me', view.computer));
  if (view.error) nodes.push(element('div', 'net-line net-off', view.error));
  return nodes;
}

// Opens the panel; one that is open already closes first, with its join.
export function open_server_panel() {
  close_open_panel?.();
  const panel = new_panel_state();
  let stop_join = () => {};
  let draws = 0;
  const dialog = open_dialog('REVUV OZOZUZ', {
    class_name: 'vel-net-dlg',
    on_close() {
      stop_join();
      if (close_open_panel === dialog.close) close_open_panel = null;
    },
  });
  close_open_panel = dialog.close;
  dialog.wrap.classList.add('vel-net');
  // Keys typed in the panel stay in it, also before and between drawings.
  dialog.box.tabIndex = -1;
  dialog.box.focus();
  const close_button = dialog_button('CLOSE');
  close_button.addEventListener('click', dialog.close);
  dialog.buttons.append(close_button);

  // Only the latest drawing asked for is shown; a failed `net_state` keeps
  // what the panel shows.
  async function redraw() {
    if (!dialog.is_open()) return;
    const draw = ++draws;
    let status;
    try {
      status = await net_state();
    } catch {
      return;
    }
    if (!dialog.is_open() || draw !== draws) return;
    dialog.body.replaceChildren(...panel_nodes(panel_content(status, panel), acts));
    if (!dialog.wrap.contains(document.activeElement)) dialog.box.focus();
  }

  // The back end has switched: the page follows even when the panel was
  // closed meanwhile, so new songs get the addresses of the new mode.
  async function follow_new_mode(text, ms) {
    dialog.close();
    show_status(text, ms);
    await refresh_server_mode();
    linked_library()?.load();
  }

  const acts = {
    async choose_mode(mode) {
      try {
        await (mode === 'server' ? net_server() : net_local());
      } catch (e) {
        panel.error = String(e);
        redraw();
        return;
      }
      follow_new_mode(mode === 'server' ? "Loading the music server's library..." : "Back to this computer's library", 6000);
    },
    async find() {
      panel.looking = true;
      panel.error = '';
      redraw();
      let found;
      try {
        found = await net_find();
      } catch {
        found = [];
      }
      panel.found = Array.isArray(found) ? found : [];
      panel.looking = false;
      redraw();
    },
    join(server) {
      stop_join();
      stop_join = start_join({
        server,
        net_join: net_join,
        panel,
        redraw,
        joined: () => follow_new_mode(`Joined ${server.name} - loading its library...`, 8000),
        timers,
      });
    },
    // A failure is left to the page's report of unhandled problems.
    choose_size: (mb) => net_cache(mb).then(redraw),
  };
  redraw();
}
