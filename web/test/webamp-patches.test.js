import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, it } from 'node:test';

import { BUNDLE, CHANGES, patch_webamp } from '../patches/webamp.mjs';

describe('changes to webamp', () => {
  it('all apply to the pinned bundle, which then imports the playlist rules', () => {
    const built = new URL(`../node_modules/webamp/built/${BUNDLE}`, import.meta.url);
    const patched = patch_webamp(readFileSync(built, 'utf8'), '/web/src/playlist/playlist.js');
    assert.ok(patched.startsWith('import { webamp_hook as __velHook } from "/web/src/playlist/playlist.js";\n'));
    for (const change of CHANGES) assert.ok(patched.includes(change.put), change.why);
    assert.ok(!patched.includes('Winamp'.concat(' 2.91')));
  });

  it('a change whose text is missing or found twice stops the build', () => {
    const change = { why: 'the marquee', find: 'Winamp', put: 'VELMO' };
    assert.throws(() => patch_webamp('nothing here', '/h.js', [change]),
      /webamp patch \(the marquee\): its text is found 0 times in webamp\.lazy-bundle\.min\.mjs, not once/);
    assert.throws(() => patch_webamp('Winamp and Winamp', '/h.js', [change]), /found 2 times/);
    assert.match(patch_webamp('a Winamp b', '/h.js', [change]), /\na VELMO b$/);
  });
});
