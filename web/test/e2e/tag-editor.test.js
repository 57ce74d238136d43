import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';

import { QUIET_LAYOUT, close_browser, open_started_page, wait_until } from './harness.js';

after(close_browser);

// A 1 x 1 PNG.
const PNG_B64 = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';
const tags = (path, fields) => ({
  path, title: '', artist: '', album: '', album_artist: '', genre: '', year: '', track: '', art: '', art_info: '', ...fields,
});
const SONGS = {
  '/m/a.mp3': tags('/m/a.mp3', { title: 'One', artist: 'Ann', album: 'Live', year: '2001' }),
  '/m/b.mp3': tags('/m/b.mp3', { title: 'Two', artist: 'Bob', album: 'Live', year: '2001', art: `data:image/png;base64,${PNG_B64}`, art_info: '1 x 1' }),
};
const UNTOUCHED = { title: null, artist: null, album: null, album_artist: null, genre: null, year: null, track: null };

async function editor_page({ answers = {}, clock = false } = {}) {
  return open_started_page({ layout: QUIET_LAYOUT }, {
    clock,
    answers: {
      tag_read: ({ path }) => {
        if (!SONGS[path]) throw 'file not found';
        return SONGS[path];
      },
      tag_save: ({ paths }) => ({ written: paths.length, errors: [] }),
      picard_found: () => true,
      open_url: () => null,
      ...answers,
    },
  });
}

// Opens the editor the way the library's row menu does, and waits until the
// songs have been read.
async function open_editor(page, paths) {
  await page.evaluate(async (p) => (await window.__vel_test_page).host.edit_tags(p.map((path) => ({ p: path }))), paths);
  await page.locator('.vel-tags.tg-read').waitFor();
}

const field = (page, key) => page.locator(`.vel-tags input[name=${key}]`);
const dialog_button = (page, text) => page.locator('.vel-tags button', { hasText: text });
const calls = (backend, cmd) => backend.calls.filter((c) => c.cmd === cmd);

const until = (test, what, ms = 5000) => wait_until(test, ms, what, { every: 20 });

describe('the tag editor on two songs', () => {
  it('merges them, writes nothing untouched, writes a typed artist to both and reads them again; Escape closes', async () => {
    const { backend, view, page } = await editor_page();
    try {
      await open_editor(page, ['/m/a.mp3', '/m/b.mp3']);
      assert.equal(await page.locator('.vel-tags .tg-sub').textContent(), '2 tracks - only what you change is written');
      assert.equal(await page.locator('.vel-tags .tg-sub').getAttribute('title'), '/m/a.mp3\n/m/b.mp3');
      assert.equal(await field(page, 'title').isDisabled(), true);
      assert.equal(await field(page, 'artist').inputValue(), '');
      assert.equal(await field(page, 'artist').getAttribute('placeholder'), '(different - leave empty to keep)');
      assert.equal(await field(page, 'album').inputValue(), 'Live');
      assert.equal(await page.locator('.vel-tags .tg-pic img').getAttribute('src'), SONGS['/m/b.mp3'].art);
      assert.equal(await page.locator('.vel-tags .tg-cover .tg-info').first().textContent(), '1 x 1');
      assert.equal(await page.evaluate(() => document.activeElement?.name), 'artist', 'the first field that is not disabled');

      await dialog_button(page, 'Save to file').click();
      await page.locator('.vel-tags').waitFor({ state: 'detached' });
      assert.equal(calls(backend, 'tag_save').length, 0);

      await open_editor(page, ['/m/a.mp3', '/m/b.mp3']);
      await field(page, 'artist').fill('Cleo');
      await field(page, 'artist').press('Enter');
      const saved = await backend.wait_for('tag_save');
      assert.deepEqual(saved.args, { paths: ['/m/a.mp3', '/m/b.mp3'], change: { art: 'keep', ...UNTOUCHED, artist: 'Cleo' } });
      await page.locator('.vel-tags').waitFor({ state: 'detached' });
      assert.equal(await page.locator('#st').textContent(), 'Tags saved to 2 files');
      await until(() => calls(backend, 'tag_read').length === 6, 'second reading of the saved songs');

      await open_editor(page, ['/m/a.mp3', '/m/b.mp3']);
      await field(page, 'album').fill('Studio');
      await field(page, 'album').press('Escape');
      await page.locator('.te-wrap').waitFor({ state: 'detached' });
      assert.equal(calls(backend, 'tag_save').length, 1);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });
});

describe('the tag editor on one song', () => {
  it('takes a pasted picture as the cover, lets pasted text through, and finds Picard and covers online', async () => {
    const { backend, view, page } = await editor_page({ answers: { picard_found: () => false } });
    try {
      await open_editor(page, ['/m/a.mp3']);
      assert.equal(await page.locator('.vel-tags .tg-sub').textContent(), 'a.mp3');
      assert.equal(await field(page, 'title').inputValue(), 'One');
      assert.equal(await page.locator('.vel-tags .tg-pic').textContent(), 'no cover');

      const paste = (b64) => page.evaluate((png) => {
        const data = new DataTransfer();
        if (png) data.items.add(new File([Uint8Array.from(atob(png), (c) => c.charCodeAt(0))], 'c.png', { type: 'image/png' }));
        else data.setData('text/plain', 'some words');
        const event = new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true });
        document.querySelector('.vel-tags input[name=artist]').dispatchEvent(event);
        return event.defaultPrevented;
      }, b64);
      assert.equal(await paste(null), false, 'text passes through');
      assert.equal(await page.locator('.vel-tags .tg-pic').textContent(), 'no cover');
      assert.equal(await paste(PNG_B64), true, 'a picture stops the page\'s own paste');
      await page.locator('.vel-tags .tg-info', { hasText: 'pasted picture' }).waitFor();

      await dialog_button(page, 'LOCATE PICARD...').waitFor();
      assert.equal(await dialog_button(page, 'Get Picard').isVisible(), true);
      await dialog_button(page, 'Get Picard').click();
      await field(page, 'album').fill('');
      await dialog_button(page, 'Find online').click();
      await until(() => calls(backend, 'open_url').length === 2, 'two addresses opened');
      assert.deepEqual(calls(backend, 'open_url').map((c) => c.args.url), [
        'https://picard.musicbrainz.org/downloads/',
        'https://www.google.com/search?tbm=isch&q=Ann%20One%20album%20cover',
      ]);

      await field(page, 'album').fill('Live');
      await dialog_button(page, 'Save to file').click();
      const saved = await backend.wait_for('tag_save');
      assert.deepEqual(saved.args.change, { art: `b64:${PNG_B64}`, ...UNTOUCHED });
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('a failed save keeps the dialog open with the back end\'s text', async () => {
    const { view, page } = await editor_page({ answers: { tag_save: () => { throw 'a.mp3: Permission denied (os error 13)'; } } });
    try {
      await open_editor(page, ['/m/a.mp3']);
      await field(page, 'genre').fill('Jazz');
      await dialog_button(page, 'Save to file').click();
      await page.locator('.vel-tags .tg-err', { hasText: 'a.mp3: Permission denied (os error 13)' }).waitFor();
      assert.equal(await page.locator('.vel-tags').count(), 1);
    } finally {
      await view.close();
    }
  });
});

describe('songs sent to Picard from the library', () => {
  it('are read again 1.5 s after the window gets the focus back; a failure shows on the status line', async () => {
    let refuse = false;
    const { backend, view, page } = await editor_page({
      clock: true,
      answers: {
        picard_open: ({ paths }) => {
          if (refuse) throw 'no files to send';
          return paths.length;
        },
      },
    });
    try {
      await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
      const picard = (paths) => page.evaluate(async (p) => (await window.__vel_test_page).host.picard(p.map((path) => ({ p: path }))), paths);
      await picard(['/m/a.mp3', '/m/b.mp3']);
      assert.equal(await page.locator('#st').textContent(),
        'Sent 2 to Picard - check the match, then Save there. Library refreshes when you come back');

      await page.evaluate(() => dispatchEvent(new Event('focus')));
      await page.clock.runFor(1400);
      assert.equal(calls(backend, 'tag_read').length, 0);
      await page.clock.runFor(200);
      await until(() => calls(backend, 'tag_read').length === 2, 'the remembered songs read');
      assert.deepEqual(calls(backend, 'tag_read').map((c) => c.args.path), ['/m/a.mp3', '/m/b.mp3']);

      refuse = true;
      await picard(['/m/c.mp3']);
      assert.equal(await page.locator('#st').textContent(), 'no files to send');
    } finally {
      await view.close();
    }
  });

  it('without Picard, first say that it is missing, then offer to locate it', async () => {
    const { backend, view, page } = await editor_page({
      answers: {
        picard_open: () => {
          throw 'PICARD_NOT_FOUND';
        },
        picard_locate: () => '',
      },
    });
    try {
      const picard = () => page.evaluate(async () => (await window.__vel_test_page).host.picard([{ p: '/m/a.mp3' }]));
      const question = page.locator('.te-dlg', { hasText: 'PICARD NOT FOUND' });
      let sent = picard();
      await question.locator('.te-msg', { hasText: "MusicBrainz Picard isn't installed, or VELMO can't find it." }).waitFor();
      await question.locator('button', { hasText: 'Cancel' }).click();
      await sent;
      assert.equal(calls(backend, 'picard_locate').length, 0, 'no file chooser before the user asks for one');

      sent = picard();
      await question.locator('button', { hasText: 'LOCATE PICARD...' }).click();
      await sent;
      assert.equal(calls(backend, 'picard_locate').length, 1);
      await question.waitFor({ state: 'detached' });
    } finally {
      await view.close();
    }
  });
});
