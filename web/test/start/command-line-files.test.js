// Command-line files that are not there are named, the others added.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { take_in_pieces, take_present_files } from '../../src/start/command-line-files.js';

async function take(paths, exists) {
  const warned = [];
  const kept = await take_present_files({ take: async () => paths, exists, warn: (t) => warned.push(t) });
  return { kept, warned };
}

describe('command-line files', () => {
  const here = new Set(['/m/a.mp3', '/m/c.mp3']);
  const check = async (paths) => paths.map((p) => here.has(p));

  for (const [what, paths, kept, warned] of [
    ['all there: added without a word', ['/m/a.mp3', '/m/c.mp3'], ['/m/a.mp3', '/m/c.mp3'], []],
    ['one missing: named, the others kept in order', ['/m/a.mp3', '/m/gone.mp3', '/m/c.mp3'], ['/m/a.mp3', '/m/c.mp3'],
      ['File not found: /m/gone.mp3']],
    ['several missing: counted and named', ['/x/1.mp3', '/x/2.mp3'], [], ['2 files not found: /x/1.mp3, /x/2.mp3']],
    ['nothing pending: no notice', [], [], []],
    ['a name that is not text: refused for its name, not called missing',
      [{ invalid_name: '/m/caf\uFFFD.mp3' }, '/m/a.mp3'], ['/m/a.mp3'],
      ["Can't open /m/caf\uFFFD.mp3: its name is not valid text"]],
    ['several such names: counted and named, and none checked',
      [{ invalid_name: '/m/\uFFFD1.mp3' }, { invalid_name: '/m/\uFFFD2.mp3' }], [],
      ["2 files can't be opened - their names are not valid text: /m/\uFFFD1.mp3, /m/\uFFFD2.mp3"]],
    ['folders cut short by the walk: says how many songs were taken', ['/m/a.mp3', { cut_at: 50000 }], ['/m/a.mp3'],
      ['Took only the first 50000 songs - the folders hold more']],
  ]) {
    it(what, async () => {
      assert.deepEqual(await take(paths, check), { kept, warned });
    });
  }

  it('a long list is taken a piece at a time until an empty piece', async () => {
    const pieces = [['/1.mp3', '/2.mp3'], ['/3.mp3', { cut_at: 3 }], [], ['/later.mp3']];
    assert.deepEqual(await take_in_pieces(async () => pieces.shift()), ['/1.mp3', '/2.mp3', '/3.mp3', { cut_at: 3 }]);
    assert.deepEqual(pieces, [['/later.mp3']]);
  });

  it('a failed check adds every path, as a restore does', async () => {
    const failing = async () => { throw new Error('exists is not available'); };
    assert.deepEqual(await take(['/m/gone.mp3'], failing), { kept: ['/m/gone.mp3'], warned: [] });
  });
});
