// What the music-server panel shows, drawn from the client's `NetStatus` and
// the panel's own state, and the join that asks a server until it answers.
// Plain functions: the panel (server-panel.js) puts them on the page.

const CACHE_SIZES_MB = [512, 1024, 2048, 5120, 10240, 20480, 51200];
const JOIN_ASKS_AGAIN_MS = 3000;

export const NOTHING_SHARING =
  'Nothing is sharing. On the computer with the library, open VELMO ORBA > PLAY > REVUV OZOZUZ and share its library.';

// The panel's own state while it is open.
export function new_panel_state() {
  return { found: null, looking: false, waiting: '', error: '' };
}

const size_text = (mb) => (mb >= 1024 ? `${mb / 1024} GB` : `${mb} MB`);

// Whether the player plays a joined server's library.
function in_server_mode(status) {
  return status.mode === 'server' && status.parent != null;
}

// The panel's content. Label parts are texts or { bold } and { text, cls }.
export function panel_content(status, panel) {
  const server_mode = in_server_mode(status);
  const { parent } = status;
  let label = ['a VELMO ORBA library on another computer (find one below)'];
  if (parent) {
    label = ['the library on ', { bold: parent.name }];
    if (server_mode) {
      label.push(' ', status.online
        ? { text: 'connected', cls: 'net-on' }
        : { text: 'not reachable - cached songs only', cls: 'net-off' });
    }
  }
  const cache = server_mode
    ? {
      cached: `Cache on this computer: ${status.cached_mb} MB of `,
      sizes: CACHE_SIZES_MB.map((mb) => ({ mb, text: size_text(mb), selected: mb === status.cache_mb })),
      unsent: status.unsent > 0 ? ` · ${status.unsent} plays waiting to be sent` : '',
      problem: status.err ? `Last problem getting a song: ${status.err}` : '',
    }
    : null;
  return {
    local: { checked: !server_mode },
    server: { checked: server_mode, disabled: !parent, label },
    cache,
    find: panel.looking ? 'LOOKING...' : 'FIND MUSIC SERVERS',
    joins: (panel.found ?? []).map((server) => ({ server, text: `JOIN ${server.name}` })),
    nothing: panel.found?.length === 0 ? NOTHING_SHARING : '',
    waiting: panel.waiting,
    computer: `This computer: ${status.name ?? ''} · ${status.ip ?? ''}. Sharing a library is done by VELMO ORBA.`,
    error: panel.error,
  };
}

// The waiting text for a join's answer other than "allowed".
function join_answer_text(answer, name) {
  if (answer === 'pending') return `Waiting for ALLOW on ${name}...`;
  if (answer === 'denied') return `${name} said no.`;
  if (answer === 'full') return `${name} already has its limit of computers.`;
  return String(answer ?? '');
}

// Asks `net_join` for `server` at once, and again 3 s after each "pending"
// (an ask waits for its answer first: a slow server never has two at once).
// The panel state takes the waiting text or the failure; `redraw` follows
// each answer but "allowed", which calls `joined` instead, even after stop().
// Returns stop().
export function start_join({ server, net_join, panel, redraw, joined, timers }) {
  let stopped = false;
  let timer = null;
  panel.error = '';
  const ask = async () => {
    timer = null;
    let answer;
    try {
      answer = await net_join(server);
    } catch (e) {
      if (stopped) return;
      stopped = true;
      panel.waiting = '';
      panel.error = String(e);
      redraw();
      return;
    }
    // The back end joins on "allowed" whatever became of the panel meanwhile.
    if (answer === 'allowed') {
      stopped = true;
      joined();
      return;
    }
    if (stopped) return;
    panel.waiting = join_answer_text(answer, server.name);
    if (answer === 'pending') timer = timers.set(ask, JOIN_ASKS_AGAIN_MS);
    else stopped = true;
    redraw();
  };
  ask();
  return function stop() {
    stopped = true;
    if (timer !== null) timers.clear(timer);
    timer = null;
  };
}
