// The player starts on one of our skins, loaded from its .wsz: the base skin
// for no choice or a file that is gone, the stored theme, or the stored file
// of the skins folders served through the media route.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { FAKE_MEDIA_SCRIPT } from './fake-media.js';
import { StandInBackEnd, close_browser, open_page } from './harness.js';

after(close_browser);

const MINE = '/home/me/.local/share/com.velmo.player/Skins/Mine.wsz';
const ember = readFileSync(fileURLToPath(new URL('../../skins/ember.wsz', import.meta.url)));

// Each skin's playlist text colour (its PLEDIT.TXT Normal).
const BASE = 'rgb(0, 224, 0)';
const NEON = 'rgb(0, 235, 0)';
const STEEL = 'rgb(0, 187, 224)';
const EMBER = 'rgb(224, 97, 0)';

describe('the first skin', () => {
  for (const [what, skin, colour] of [
    ['no stored skin gives the base skin', '', BASE],
    ['NEON GRID', 'vel:neon', NEON],
    ['STEELWORKS', 'vel:steel', STEEL],
    ['EMBER', 'vel:ember', EMBER],
    ['a listed skin file', MINE, EMBER],
    ['a skin file the folders no longer hold gives the base skin', '/gone/Old.wsz', BASE],
  ]) {
    it(what, async () => {
      const backend = new StandInBackEnd({
        settings: JSON.stringify({ v: 4, skin }),
        files: { [MINE]: ember },
        answers: { list_skins: () => [MINE] },
      });
      const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT] });
      try {
        const { page } = view;
        await backend.wait_for('app_ready');
        await page.waitForSelector('style#webamp-skin', { state: 'attached' });
        await page.waitForFunction((c) =>
          getComputedStyle(document.querySelector('#webamp #playlist-window')).color === c, colour);
        assert.deepEqual(view.outside, []);
        assert.deepEqual(view.errors, []);
      } finally {
        await view.close();
      }
    });
  }
});
