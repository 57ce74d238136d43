import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { make_folders } from '../../src/library/folders.js';

// The folders over a stub library: `states` are own_state's answers in turn
// (the last one repeats); every call is recorded in `calls`.
function stub({ source = 'own', states = [{ running: false, last: '' }], last_input = -1e9 } = {}) {
  const calls = [];
  const answers = [...states];
  const lib = {
    source: () => source,
    set_source: (s) => { source = s; calls.push(`source ${s}`); },
    own: {
      scan: async () => { calls.push('scan'); },
      state: async () => {
        calls.push('state');
        return answers.length > 1 ? answers.shift() : answers[0];
      },
      roots: async () => [],
    },
    loading: false,
    load: async () => { calls.push('load'); },
    is_loading: () => lib.loading,
    last_input: () => last_input,
    set_status: (text) => calls.push(`status ${text}`),
    page_status: (text) => calls.push(`line ${text}`),
    now: () => Date.now(),
  };
  return { folders: make_folders(lib), calls, lib, set_input: (t) => { last_input = t; } };
}

// Lets timers and the promises they start run for `ms`.
async function run_for(t, ms, step = 100) {
  for (let passed = 0; passed < ms; passed += step) {
    t.mock.timers.tick(step);
    for (let i = 0; i < 5; i++) await Promise.resolve();
  }
}

describe('music folders', () => {
  it('Refresh with Dravik\'s library reloads without a scan; with own folders it scans, watches and reloads', async (t) => {
    t.mock.timers.enable({ apis: ['setTimeout', 'Date'] });
    const dv = stub({ source: 'dv' });
    await dv.folders.refresh();
    await run_for(t, 2000);
    assert.deepEqual(dv.calls, ['load']);

    const own = stub({ states: [{ running: true, done: 5, total: 0 }, { running: true, done: 7, total: 9 }, { running: false, last: '9 songs' }] });
    await own.folders.refresh();
    own.folders.watch_scan();
    await run_for(t, 2000);
    assert.deepEqual(own.calls, [
      'scan', 'load', 'state', 'status Scanning music folders... 5', 'state', 'status Scanning music folders... 7 of 9',
      'state', 'load', 'line Library: 9 songs',
    ]);
  });

  it('a failing scan state ends the watch silently', async (t) => {
    t.mock.timers.enable({ apis: ['setTimeout', 'Date'] });
    const s = stub();
    s.lib.own.state = async () => { throw new Error('gone'); };
    s.folders.watch_scan();
    await run_for(t, 1000);
    assert.deepEqual(s.calls, []);
    s.lib.own.state = async () => ({ running: false, last: '' });
    s.folders.watch_scan();
    await run_for(t, 1000);
    assert.deepEqual(s.calls, ['load'], 'a later watch starts again');
  });

  it('automatic reloads wait for 8 s without input', async (t) => {
    t.mock.timers.enable({ apis: ['setTimeout', 'Date'], now: 100000 });
    const s = stub({ last_input: 95000 });
    assert.equal(await s.folders.soft_reload(), false);
    s.lib.loading = true;
    s.set_input(0);
    assert.equal(await s.folders.soft_reload(), false, 'a load runs');
    s.lib.loading = false;
    assert.deepEqual(s.calls, []);
    assert.equal(await s.folders.soft_reload(), true);
    assert.deepEqual(s.calls, ['load']);
  });

  it('following a change scans and waits for the scan before reloading, but not with Dravik\'s library', async (t) => {
    t.mock.timers.enable({ apis: ['setTimeout', 'Date'], now: 100000 });
    const s = stub({ states: [{ running: true }, { running: true }, { running: false }] });
    const done = s.folders.follow_change();
    await run_for(t, 3000);
    assert.equal(await done, true);
    assert.deepEqual(s.calls, ['scan', 'state', 'state', 'state', 'load']);

    const dv = stub({ source: 'dv' });
    assert.equal(await dv.folders.follow_change(), true);
    assert.deepEqual(dv.calls, ['load']);
  });
});
