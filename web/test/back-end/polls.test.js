import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { make_enqueued_poll, make_revision_poll, make_watch_poll, make_woken_poll } from '../../src/back-end/polls.js';

describe('library watcher poll', () => {
  // Runs one turn per 1.5 s with the watcher's answers in order; returns when
  // follow_change was called (ms) and what it answered.
  async function run(answers, { reload_answers = [], listing = true, server = false, waits = [] } = {}) {
    let now = 0;
    let last = '';
    const follows = [];
    const turn = make_watch_poll({
      lib_watch: async () => {
        const a = answers.length ? answers.shift() : last;
        if (a instanceof Error) throw a;
        last = a;
        return a;
      },
      has_listing: () => listing,
      is_server_mode: () => server,
      follow_change: async () => {
        const ok = reload_answers.length ? reload_answers.shift() : true;
        follows.push([now, ok]);
        return ok;
      },
      now: () => now,
    });
    for (let i = 0; i < 20; i++, now += 1500) {
      await turn();
      waits.push(turn.waiting());
    }
    return follows;
  }

  it('follows a change about 3 s and again about 15 s later', async () => {
    assert.deepEqual(await run(['1', '2']), [[4500, true], [16500, true]]);
  });

  it('a first answer that already counts changes is followed; one that counts none is not', async () => {
    assert.deepEqual(await run(['2|a|b']), [[3000, true], [15000, true]]);
    assert.deepEqual(await run(['0|a|b']), []);
  });

  it('a refused follow-up is tried at the next turn; a failed ask counts as no answer', async () => {
    assert.deepEqual(await run(['1', new Error('busy'), '2'], { reload_answers: [false, true] }), [
      [6000, false], [7500, true], [18000, true],
    ]);
  });

  it('a later change moves both follow-ups', async () => {
    assert.deepEqual(await run(['1', '2', '2', '3']), [[7500, true], [19500, true]]);
  });

  it('nothing without a listing or in server mode', async () => {
    assert.deepEqual(await run(['1', '2'], { listing: false }), []);
    assert.deepEqual(await run(['1', '2'], { server: true }), []);
  });

  it('waits only for a first answer and for the follow-ups of a change', async () => {
    const last_waiting_turn = async (answers, opts = {}) => {
      const waits = [];
      await run(answers, { ...opts, waits });
      return waits.lastIndexOf(true);
    };
    assert.equal(await last_waiting_turn(['0|a|b']), -1, 'a first answer without changes');
    assert.equal(await last_waiting_turn(['1', '2']), 10, 'until the second follow-up, at 16.5 s');
    assert.equal(await last_waiting_turn(['0', new Error('busy'), '0']), -1, 'recorded at once');
    assert.equal(await last_waiting_turn([new Error('busy'), '0']), 0, 'until the first answer');
    assert.equal(await last_waiting_turn(['1'], { listing: false }), -1, 'no listing');
  });
});

describe('a poll woken when there is something to watch', () => {
  // Timers run by hand: `tick()` runs the interval's callback and its turn.
  function rig(waiting) {
    let callback = null;
    let started = 0;
    const turns = [];
    const timers = {
      setInterval: (fn) => { started++; callback = fn; return 1; },
      clearInterval: () => { callback = null; },
    };
    const turn = Object.assign(async () => { turns.push(turns.length); await turn.during?.(); }, { waiting });
    const wake = make_woken_poll(turn, 1500, timers);
    return { wake, turn, turns, running: () => callback != null, tick: () => callback(), started: () => started };
  }

  it('runs from a wake until nothing waits, with one timer however often woken', async () => {
    let left = 2;
    const r = rig(() => --left > 0);
    assert.equal(r.running(), false);
    r.wake();
    r.wake();
    assert.equal(r.started(), 1);
    await r.tick();
    assert.equal(r.running(), true);
    await r.tick();
    assert.equal(r.running(), false);
    assert.deepEqual(r.turns, [0, 1]);
    r.wake();
    assert.equal(r.started(), 2, 'a later wake starts it again');
  });

  it('a wake during a turn, which may have read the old state, earns one more turn', async () => {
    const r = rig(() => false);
    r.wake();
    r.turn.during = () => { r.turn.during = null; r.wake(); };
    await r.tick();
    assert.equal(r.running(), true);
    await r.tick();
    assert.equal(r.running(), false);
    assert.deepEqual(r.turns, [0, 1]);
  });
});

describe('music-server revision poll', () => {
  function rig({ revs, offline = false, server = true }) {
    const log = [];
    const turn = make_revision_poll({
      net_rev: async () => revs.shift() ?? '',
      is_server_mode: () => server,
      has_library: () => true,
      is_offline: () => offline,
      reload: async () => log.push('reload'),
      show_status: (text, ms) => log.push(`${text} (${ms})`),
    });
    return { turn, log };
  }

  it('reloads when the revision changes, not on the first answer or an empty one', async () => {
    const { turn, log } = rig({ revs: ['r1', '', 'r1', 'r2'] });
    for (let i = 0; i < 4; i++) await turn();
    assert.deepEqual(log, ['reload', 'Library updated from the music server (5000)']);
  });

  it('reloads an offline listing once the server answers', async () => {
    const { turn, log } = rig({ revs: ['r1'], offline: true });
    await turn();
    assert.deepEqual(log, ['reload', 'Music server back - full library (5000)']);
  });

  it('does nothing when not joined', async () => {
    const { turn, log } = rig({ revs: ['r1', 'r2'], server: false });
    await turn();
    await turn();
    assert.deepEqual(log, []);
  });
});

describe('command-line files poll', () => {
  it('adds the files, playing the first only when nothing plays; failures are ignored', async () => {
    const added = [];
    let playing = false;
    const answers = [[], ['/a.mp3', '/b.mp3'], Promise.reject('take_enqueued is not available yet'), ['/c.mp3']];
    const turn = make_enqueued_poll({
      take_enqueued: () => answers.shift(),
      is_playing: () => playing,
      add_paths: (paths, play) => {
        added.push([paths, play]);
        playing = true;
      },
    });
    for (let i = 0; i < 4; i++) await turn();
    assert.deepEqual(added, [[['/a.mp3', '/b.mp3'], true], [['/c.mp3'], false]]);
  });
});
