import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { NOTHING_SHARING, new_panel_state, panel_content, start_join } from '../../src/server/server-panel-state.js';

const status = (fields = {}) => ({
  name: 'desk', ip: '192.168.1.5', mode: 'local', parent: null, online: false,
  cache_mb: 1024, cached_mb: 12, unsent: 0, err: '', ...fields,
});
const DEN = { ip: '192.168.1.9', port: 47822, name: 'Den', token: '' };

describe('the panel drawn from the client\'s state', () => {
  it('with no server joined: the server choice is disabled and explains, and there is no cache line', () => {
    const view = panel_content(status(), new_panel_state());
    assert.deepEqual(view.local, { checked: true });
    assert.deepEqual(view.server, {
      checked: false, disabled: true, label: ['a VELMO ORBA library on another computer (find one below)'],
    });
    assert.equal(view.cache, null);
    assert.equal(view.computer, 'This computer: desk · 192.168.1.5. Sharing a library is done by VELMO ORBA.');
    assert.equal(view.find, 'FIND MUSIC SERVERS');
    assert.equal(view.nothing, '', 'before the first search');
  });

  it('joined: the server in bold, connected or not reachable; a stored server in local mode is only named', () => {
    const label = (fields) => panel_content(status({ parent: DEN, ...fields }), new_panel_state()).server.label;
    assert.deepEqual(label({ mode: 'server', online: true }), ['the library on ', { bold: 'Den' }, ' ', { text: 'connected', cls: 'net-on' }]);
    assert.deepEqual(label({ mode: 'server', online: false }),
      ['the library on ', { bold: 'Den' }, ' ', { text: 'not reachable - cached songs only', cls: 'net-off' }]);
    assert.deepEqual(label({ mode: 'local' }), ['the library on ', { bold: 'Den' }]);
    const view = panel_content(status({ parent: DEN, mode: 'local' }), new_panel_state());
    assert.deepEqual([view.local.checked, view.server.checked, view.server.disabled, view.cache], [true, false, false, null]);
  });

  it('the cache line: sizes in MB and GB, the size set selected, plays waiting and the last problem', () => {
    const { cache } = panel_content(status({ parent: DEN, mode: 'server', cache_mb: 2048, unsent: 3, err: 'timed out' }), new_panel_state());
    assert.equal(cache.cached, 'Cache on this computer: 12 MB of ');
    assert.deepEqual(cache.sizes.map((s) => s.text), ['512 MB', '1 GB', '2 GB', '5 GB', '10 GB', '20 GB', '50 GB']);
    assert.deepEqual(cache.sizes.filter((s) => s.selected).map((s) => s.mb), [2048]);
    assert.equal(cache.unsent, ' · 3 plays waiting to be sent');
    assert.equal(cache.problem, 'Last problem getting a song: timed out');
  });

  it('a cache size set elsewhere (3000 MB) selects none; no plays waiting and no problem show nothing', () => {
    const { cache } = panel_content(status({ parent: DEN, mode: 'server', cache_mb: 3000 }), new_panel_state());
    assert.equal(cache.sizes.some((s) => s.selected), false);
    assert.deepEqual([cache.unsent, cache.problem], ['', '']);
  });

  it('a search: LOOKING... while it runs, one JOIN per server in order, the note when nothing answered', () => {
    const panel = { ...new_panel_state(), looking: true };
    assert.equal(panel_content(status(), panel).find, 'LOOKING...');
    panel.looking = false;
    panel.found = [{ ip: '10.0.0.2', port: 1, name: 'B' }, { ip: '10.0.0.1', port: 2, name: 'A' }];
    assert.deepEqual(panel_content(status(), panel).joins.map((j) => j.text), ['JOIN B', 'JOIN A']);
    panel.found = [];
    assert.equal(panel_content(status(), panel).nothing, NOTHING_SHARING);
  });
});

// A join against answers given in turn (a text is an answer, an Error a
// failure) on hand-driven timers; `gate` holds each answer until released.
function joining(answers, { gate = false } = {}) {
  const pending_timers = [];
  const log = [];
  const panel = new_panel_state();
  panel.error = 'old problem';
  let in_flight = 0;
  let release = [];
  const net_join = (server) => {
    in_flight += 1;
    log.push(`ask ${server.name} (${in_flight} at once)`);
    const next = answers.shift();
    const settle = () => {
      in_flight -= 1;
      return next instanceof Error ? Promise.reject(next.message) : next;
    };
    if (!gate) return Promise.resolve().then(settle);
    return new Promise((resolve) => release.push(() => resolve(settle())));
  };
  const stop = start_join({
    server: DEN,
    net_join,
    panel,
    redraw: () => log.push(`draw "${panel.waiting}" "${panel.error}"`),
    joined: () => log.push('joined'),
    timers: {
      set: (fn, ms) => {
        pending_timers.push({ fn, ms });
        return pending_timers.length;
      },
      clear: () => { pending_timers.length = 0; },
    },
  });
  const settle = () => new Promise((r) => setImmediate(r));
  return {
    log,
    panel,
    stop,
    settle,
    timers: pending_timers,
    async tick() {
      const timer = pending_timers.shift();
      assert.equal(timer?.ms, 3000);
      timer.fn();
      await settle();
    },
    async answer() {
      const [first, ...rest] = release;
      release = rest;
      first();
      await settle();
    },
  };
}

describe('joining a server', () => {
  it('asks at once, waits through "pending" three times and joins on "allowed"', async () => {
    const j = joining(['pending', 'pending', 'pending', 'allowed']);
    await j.settle();
    await j.tick();
    await j.tick();
    await j.tick();
    assert.deepEqual(j.log, [
      'ask Den (1 at once)', 'draw "Waiting for ALLOW on Den..." ""',
      'ask Den (1 at once)', 'draw "Waiting for ALLOW on Den..." ""',
      'ask Den (1 at once)', 'draw "Waiting for ALLOW on Den..." ""',
      'ask Den (1 at once)', 'joined',
    ]);
    assert.equal(j.timers.length, 0);
  });

  it('"denied", "full" and other answers stop asking and show their text', async () => {
    for (const [answer, text] of [['denied', 'Den said no.'], ['full', 'Den already has its limit of computers.'], ['busy', 'busy']]) {
      const j = joining(['pending', answer]);
      await j.settle();
      await j.tick();
      assert.equal(j.panel.waiting, text);
      assert.equal(j.timers.length, 0, answer);
    }
  });

  it('a failure stops asking, clears the waiting text and shows the failure', async () => {
    const j = joining(['pending', new Error("can't reach 192.168.1.9 (refused)")]);
    await j.settle();
    await j.tick();
    assert.deepEqual(j.log.at(-1), 'draw "" "can\'t reach 192.168.1.9 (refused)"');
    assert.equal(j.timers.length, 0);
  });

  it('asks again only 3 s after a slow answer, never two at once', async () => {
    const j = joining(['pending', 'pending'], { gate: true });
    await j.settle();
    assert.equal(j.timers.length, 0, 'no next ask is due while the first waits');
    await j.answer();
    await j.tick();
    assert.equal(j.timers.length, 0);
    await j.answer();
    assert.deepEqual(j.log.filter((l) => l.startsWith('ask')), ['ask Den (1 at once)', 'ask Den (1 at once)']);
    assert.equal(j.timers.length, 1);
  });

  it('stopped (the panel closed or replaced): a late answer is dropped, but "allowed" still follows the join', async () => {
    const j = joining(['pending'], { gate: true });
    j.stop();
    await j.answer();
    assert.deepEqual(j.log, ['ask Den (1 at once)']);
    assert.equal(j.timers.length, 0);
    const k = joining(['allowed'], { gate: true });
    k.stop();
    await k.answer();
    assert.deepEqual(k.log, ['ask Den (1 at once)', 'joined']);
  });
});
