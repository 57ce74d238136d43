// The main page asks the back end: these are the turns of its polls, as
// plain functions of what they read and call.

const FIRST_FOLLOW_MS = 3000;
const SECOND_FOLLOW_MS = 15000;

async function answer_or_empty(ask) {
  try {
    return (await ask()) || '';
  } catch {
    return '';
  }
}

// Library watcher (every 1.5 s while woken): a change of the watcher's text
// makes the library follow it 3 s later and again 15 s later, each until it
// reloads; a later change moves both follow-ups. The text begins with the
// count of changes seen in the music folders: a first answer that already
// counts some is followed too, since the listing may have been read before
// them. `waiting()` says whether a turn still has something to do: a first
// answer to record or a follow-up to make.
export function make_watch_poll({ lib_watch, has_listing, is_server_mode, follow_change, now }) {
  let last = null;
  let first = null;
  let second = null;

  const watching = () => has_listing() && !is_server_mode();
  const waiting = () => watching() && (last === null || first != null || second != null);
  return Object.assign(turn, { waiting });

  async function turn() {
    if (!watching()) return;
    const text = await answer_or_empty(lib_watch);
    if (!text) return;
    const changed = last === null ? Number.parseInt(text, 10) > 0 : text !== last;
    if (changed) {
      first = now() + FIRST_FOLLOW_MS;
      second = now() + SECOND_FOLLOW_MS;
    }
    last = text;
    if (first != null && now() >= first) {
      if (await follow_change()) first = null;
    } else if (first == null && second != null && now() >= second) {
      if (await follow_change()) second = null;
    }
  }
}

// Runs `turn` every `ms` from a wake for as long as `turn.waiting()` says it
// has something to do, so a poll with nothing to watch keeps no timer. A wake
// during a turn, which may have read the old state, earns one more turn.
export function make_woken_poll(turn, ms, timers = globalThis) {
  let timer = null;
  let woken = false;
  const tick = async () => {
    woken = false;
    try {
      await turn();
    } catch {
      // a failed turn is tried again at the next tick
    }
    if (timer != null && !woken && !turn.waiting()) {
      timers.clearInterval(timer);
      timer = null;
    }
  };
  return function wake() {
    woken = true;
    timer ??= timers.setInterval(tick, ms);
  };
}

// Music-server revision (every 30 s while joined): reload the listing when
// the server's library changed, or when the listing was only the offline copy.
export function make_revision_poll({ net_rev, is_server_mode, has_library, is_offline, reload, show_status }) {
  let last = '';

  return async function turn() {
    if (!is_server_mode() || !has_library()) return;
    const rev = await answer_or_empty(net_rev);
    if (!rev) return;
    const changed = last !== '' && rev !== last;
    last = rev;
    if (!changed && !is_offline()) return;
    await reload();
    show_status(changed ? 'Library updated from the music server' : 'Music server back - full library', 5000);
  };
}

// Pending command-line files (every second): added to the playlist, the
// first one played when nothing is playing. A turn that comes while one is
// still taking a long list leaves it to that one.
export function make_enqueued_poll({ take_enqueued, is_playing, add_paths }) {
  let taking = false;
  return async function turn() {
    if (taking) return;
    taking = true;
    let paths;
    try {
      paths = await take_enqueued();
    } catch {
      return;
    } finally {
      taking = false;
    }
    if (Array.isArray(paths) && paths.length) add_paths(paths, !is_playing());
  };
}
