import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';

import { FAKE_MEDIA_SCRIPT } from './fake-media.js';
import { StandInBackEnd, close_browser, open_page, tone_wav } from './harness.js';

after(close_browser);

const NAMES = ['one', 'two', 'three', 'four', 'five'];
const path_of = (name) => `/music/${name}.wav`;
const ROWS = '#playlist-window .playlist-track-titles .track-cell';

// The page with the songs of `names` in its playlist (each with a title),
// none of them selected; `answers` add to the stand-in back end.
async function player_with(names, { answers = {}, clock = false } = {}) {
  // Without the library panel the player lays its windows out wide, with
  // room for five rows in the playlist; in the Normal size they leave the
  // page's far corner empty.
  const base = { v: 4, size: -1, libOpen: false };
  const settings = names.length ? { ...base, playlist: names.map((n) => ({ p: path_of(n), t: n.toUpperCase() })) } : base;
  const backend = new StandInBackEnd({
    settings: JSON.stringify(settings),
    files: Object.fromEntries(names.map((n) => [path_of(n), Buffer.alloc(0)])),
    answers,
  });
  const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT], clock });
  await backend.wait_for('app_ready');
  await view.page.locator('#webamp #main-window').waitFor();
  if (names.length) await view.page.locator(ROWS).nth(names.length - 1).waitFor();
  // The rest of start-up (the skin's look, the restored state) settles before
  // the test presses anything: a press aimed at a row while the look changes
  // the windows' chrome may land on another part of the window.
  await view.page.evaluate(() => window.__vel_test_page.then(() => true));
  return { backend, view, page: view.page };
}

const rows = (page) => page.locator(ROWS).allTextContents();
const titles = async (page) => (await rows(page)).map((r) => r.replace(/^\s*\d+\.\s*/, ''));
const loads = (page) => page.evaluate(() => window.__fake_media.calls.filter((c) => c[0] === 'loadFromUrl')
  .map(([, url, play]) => [decodeURIComponent(url.slice(url.lastIndexOf('/') + 1)), play]));
const last_load = async (page) => (await loads(page)).at(-1);
const media_calls = (page, name) => page.evaluate((n) => window.__fake_media.calls.filter((c) => c[0] === n).length, name);
const status_line = (page) => page.locator('#st').textContent();
const highlighted_rows = (page) => page.locator(ROWS).evaluateAll((els) =>
  els.flatMap((e, i) => (e.classList.contains('selected') ? [i + 1] : [])));

async function play_row(page, index) {
  const before = (await loads(page)).length;
  await page.locator(ROWS).nth(index).dblclick();
  await page.waitForFunction((n) => window.__fake_media.calls.filter((c) => c[0] === 'loadFromUrl').length > n, before);
}

// Takes the highlighted songs out through the player's own REMOVE menu.
async function remove_with_menu(page, entry) {
  await page.locator('#playlist-remove-menu').click();
  await page.locator(`#playlist-remove-menu ${entry}`).click();
}

async function end_song(page) {
  const before = (await loads(page)).length;
  await page.evaluate(() => window.__fake_media.engine.end());
  return before;
}

const more_loads = (page, before) => page.waitForFunction(
  (n) => window.__fake_media.calls.filter((c) => c[0] === 'loadFromUrl').length > n, before);

// The started page's own objects (the library host among them).
const host_call = (page, fn, ...args) => page.evaluate(async ([f, a]) => {
  const started = await window.__vel_test_page;
  return started.host[f](...a);
}, [fn, args]);

describe('taking out the song that plays', () => {
  it('the third of five plays on, then the old fourth plays; Previous goes to the second', async () => {
    const { view, page } = await player_with(NAMES);
    try {
      await play_row(page, 2);
      await remove_with_menu(page, '.remove-selected');
      await page.waitForFunction((sel) => document.querySelectorAll(sel).length === 4, ROWS);
      assert.deepEqual(await titles(page), ['ONE', 'TWO', 'FOUR', 'FIVE']);
      assert.equal(await media_calls(page, 'stop'), 0, 'it plays on');

      const before = await end_song(page);
      await more_loads(page, before);
      assert.deepEqual(await last_load(page), ['/music/four.wav', true]);

      // Taken out in turn while it plays: Previous goes to the song before its place.
      await page.locator(ROWS).nth(2).click();
      await remove_with_menu(page, '.remove-selected');
      await page.waitForFunction((sel) => document.querySelectorAll(sel).length === 3, ROWS);
      const playing = (await loads(page)).length;
      await page.locator('#main-window #previous').click();
      await more_loads(page, playing);
      assert.deepEqual(await last_load(page), ['/music/two.wav', true]);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  for (const repeat of [false, true]) {
    it(`when it was last, ${repeat ? 'with repeat the first song plays' : 'without repeat the new last is selected, not played'}`, async () => {
      const { view, page } = await player_with(NAMES);
      try {
        if (repeat) await page.locator('#main-window #repeat').click();
        await play_row(page, 4);
        await remove_with_menu(page, '.remove-selected');
        await page.waitForFunction((sel) => document.querySelectorAll(sel).length === 4, ROWS);
        const before = await end_song(page);
        await more_loads(page, before);
        assert.deepEqual(await last_load(page), repeat ? ['/music/one.wav', true] : ['/music/four.wav', false]);
      } finally {
        await view.close();
      }
    });
  }

  it('clearing while a song plays lets it finish, then the player stops with nothing current and shows VELMO', async () => {
    const { view, page } = await player_with(NAMES);
    try {
      await play_row(page, 1);
      await remove_with_menu(page, '.remove-all');
      await page.waitForFunction((sel) => document.querySelectorAll(sel).length === 0, ROWS);
      assert.equal(await media_calls(page, 'stop'), 0, 'it plays on');
      const before = await end_song(page);
      await page.waitForFunction(() => document.querySelector('#marquee')?.textContent.trim().startsWith('VELMO'));
      assert.equal((await loads(page)).length, before, 'nothing else is loaded');
    } finally {
      await view.close();
    }
  });
});

describe('the playing song\'s number', () => {
  it('a song taken out of the list while it plays shows its title without a number', async () => {
    const { view, page } = await player_with(NAMES);
    try {
      await play_row(page, 1);
      await page.waitForFunction(() => document.querySelector('#marquee')?.textContent.includes('2. TWO'));
      await remove_with_menu(page, '.remove-all');
      await page.waitForFunction((sel) => document.querySelectorAll(sel).length === 0, ROWS);
      await page.waitForFunction(() => document.querySelector('#marquee')?.textContent.startsWith('TWO'));
      await page.waitForFunction(() => document.querySelector('vel-marquee')?.textContent.startsWith('TWO'));
      assert.equal(await media_calls(page, 'stop'), 0, 'it plays on');
    } finally {
      await view.close();
    }
  });
});

describe('the playlist keys after a press that keeps the highlight', () => {
  // Songs added to the end make the player forget where the keys go on from
  // while the third song stays highlighted.
  for (const [press, how] of [
    ['a right-click on it', (row) => row.click({ button: 'right' })],
    ['a click on it', (row) => row.click()],
  ]) {
    it(`Down after ${press} goes to the song below it`, async () => {
      const { view, page } = await player_with([...NAMES, 'six']);
      try {
        await play_row(page, 4);
        await page.locator(ROWS).nth(2).click();
        await page.evaluate(async () => (await window.__vel_test_page).webamp.appendTracks([{ url: '/music/seven.wav', defaultName: 'SEVEN' }]));
        await page.waitForFunction((sel) => document.querySelectorAll(sel).length === 7, ROWS);
        await how(page.locator(ROWS).nth(2));
        assert.deepEqual(await highlighted_rows(page), [3]);
        await page.keyboard.press('ArrowDown');
        assert.deepEqual(await highlighted_rows(page), [4]);
      } finally {
        await view.close();
      }
    });
  }
});

// A WAV carrying its title and artist in a RIFF INFO list.
function tagged_wav(title, artist) {
  const field = (id, text) => {
    const body = Buffer.from(`${text}\0`);
    const padded = Buffer.concat([body, Buffer.alloc(body.length % 2)]);
    const head = Buffer.alloc(8);
    head.write(id, 0);
    head.writeUInt32LE(body.length, 4);
    return Buffer.concat([head, padded]);
  };
  const info = Buffer.concat([Buffer.from('INFO'), field('INAM', title), field('IART', artist)]);
  const list = Buffer.alloc(8);
  list.write('LIST', 0);
  list.writeUInt32LE(info.length, 4);
  const wav = Buffer.concat([tone_wav(0.2), list, info]);
  wav.writeUInt32LE(wav.length - 8, 4);
  return wav;
}

describe('the playlist page', () => {
  it('a song the library does not know shows the title and artist its file carries', async () => {
    const path = '/music/untitled.wav';
    const backend = new StandInBackEnd({
      settings: JSON.stringify({ v: 4, size: -1, libOpen: false, playlist: [{ p: path }] }),
      files: { [path]: tagged_wav('Tagged Title', 'Some Artist') },
    });
    const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT] });
    try {
      await backend.wait_for('app_ready');
      await view.page.waitForFunction(
        (sel) => document.querySelector(sel)?.textContent.includes('Some Artist - Tagged Title'), ROWS);
    } finally {
      await view.close();
    }
  });

  it('an empty playlist\'s marquee spells VELMO', async () => {
    const { view, page } = await player_with([]);
    try {
      await page.waitForFunction(() => document.querySelector('#marquee')?.textContent.trim().startsWith('VELMO'));
      const spans = await page.locator('#marquee .character').evaluateAll((els) => els.map((e) => e.textContent).join(''));
      assert.match(spans, /^VELMO/);
    } finally {
      await view.close();
    }
  });

  it('a play counts 30 s after the song last started or resumed', async () => {
    const { backend, view, page } = await player_with(NAMES, { answers: { record_play: () => null }, clock: true });
    try {
      // Time stands still but for the test's steps, however slow the machine
      // (the margin is one that no machine uses up before the pause).
      await page.clock.pauseAt(await page.evaluate(() => Date.now() + 60000));
      await play_row(page, 0);
      await page.clock.fastForward(20000);
      await page.locator('#main-window #pause').click();
      await page.locator('#main-window #play').click();
      assert.deepEqual(await page.evaluate(() => window.__fake_media.calls.map((c) => c[0]).filter((n) => /^(play|pause)$/.test(n))),
        ['play', 'pause', 'play']);
      await page.clock.fastForward(29000);
      assert.deepEqual(backend.calls.filter((c) => c.cmd === 'record_play'), [], 'no play at 30 s of song time');
      await page.clock.fastForward(2000);
      const recorded = await backend.wait_for('record_play');
      assert.deepEqual(recorded.args, { path: '/music/one.wav' });
    } finally {
      await view.close();
    }
  });

  it('moving songs to the Trash refuses the playing one, asks, and takes the moved songs out', async () => {
    const { backend, view, page } = await player_with(NAMES, { answers: { recycle_files: ({ paths }) => paths } });
    try {
      await play_row(page, 1);
      const row = (n) => ({ p: path_of(n), a: 'Band', t: n.toUpperCase() });
      await host_call(page, 'recycle', [row('two')]);
      assert.equal(await status_line(page), 'That track is playing - skip or stop it first');
      assert.equal(await page.locator('.te-wrap').count(), 0);

      await page.evaluate(async (r) => {
        window.__recycled = (await window.__vel_test_page).host.recycle(r);
      }, [row('four')]);
      const dialog = page.locator('.te-wrap .te-dlg');
      await dialog.waitFor();
      assert.equal(await dialog.locator('.te-title').textContent(), 'MOVE TO TRASH');
      assert.equal(await dialog.locator('.te-msg b').textContent(), 'Band - FOUR');
      assert.equal(await dialog.locator('.te-msg').innerText(),
        'Band - FOUR\n/music/four.wav\n\nThe file is removed from your drive, the library and the playlist. '
        + 'You can get it back from the Trash.');
      assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Cancel');
      // Keys pressed in the dialog stay there: "b" would be the player's Next.
      const loaded = (await loads(page)).length;
      await page.keyboard.press('b');
      assert.equal((await loads(page)).length, loaded);
      assert.equal(await page.locator('.te-wrap').count(), 1);
      await dialog.getByRole('button', { name: 'Move to Trash' }).click();
      await page.evaluate(() => window.__recycled);
      assert.deepEqual((await backend.wait_for('recycle_files')).args, { paths: ['/music/four.wav'] });
      assert.deepEqual(await titles(page), ['ONE', 'TWO', 'THREE', 'FIVE']);
      assert.equal(await status_line(page), 'Moved 1 file to the Trash');
      assert.equal(await page.locator('.te-wrap').count(), 0);
    } finally {
      await view.close();
    }
  });

  it('moving to the Trash tells apart paths that differ only in letter case', async () => {
    const track = (name) => ({ p: path_of(name), t: name, a: '', al: '', g: '', b: 0, k: '', d: 1, ad: 0, h: false, f: '', y: 0 });
    const listing = { found: true, db: '', root: '', otf: '', error: '', tracks: [track('Song'), track('song')], server: '', offline: '', schema: 0, dead: 0 };
    const answers = { recycle_files: ({ paths }) => paths, library: () => listing, plays: () => [] };
    const { backend, view, page } = await player_with(['Song', 'song', 'three'], { answers });
    const library_paths = () => page.evaluate(() => window.__vel_test_page.then((p) => p.library.listing?.tracks.map((r) => r.p)));
    try {
      await page.waitForFunction(() => document.querySelectorAll('#lib .lb-row').length === 2);
      await play_row(page, 0);
      await page.evaluate(async (r) => {
        window.__recycled = (await window.__vel_test_page).host.recycle(r);
      }, [{ p: path_of('song'), a: '', t: 'song' }]);
      await page.locator('.te-wrap .te-dlg').getByRole('button', { name: 'Move to Trash' }).click();
      await page.evaluate(() => window.__recycled);
      assert.deepEqual((await backend.wait_for('recycle_files')).args, { paths: ['/music/song.wav'] });
      assert.deepEqual(await host_call(page, 'playlist_paths'), ['/music/Song.wav', '/music/three.wav']);
      assert.equal(await host_call(page, 'now_playing'), '/music/Song.wav');
      assert.deepEqual(await library_paths(), ['/music/Song.wav']);
    } finally {
      await view.close();
    }
  });

  it('library songs dropped on the player go before the song under the pointer, or at the end', async () => {
    const { view, page } = await player_with(NAMES);
    try {
      const cell = await page.locator(ROWS).nth(1).boundingBox();
      const on_row = [cell.x + 5, cell.y + cell.height / 2];
      const main = await page.locator('#main-window').boundingBox();
      const on_main = [main.x + main.width / 2, main.y + main.height - 10];
      assert.equal(await host_call(page, 'drop_target', ...on_row), 'put before 2');
      assert.equal(await host_call(page, 'drop_target', ...on_main), 'add to the end');
      assert.equal(await host_call(page, 'drop_target', 1270, 750), '');

      const songs = [{ p: '/music/new.wav', t: 'New', a: 'Band', d: 61 }, { p: '/music/newer.wav', t: 'Newer' }];
      await host_call(page, 'drop', songs, ...on_row);
      await page.waitForFunction((sel) => document.querySelectorAll(sel).length === 7, ROWS);
      assert.deepEqual(await titles(page), ['ONE', 'Band - New', 'Newer', 'TWO', 'THREE', 'FOUR', 'FIVE']);
      assert.equal(await status_line(page), 'Added 2 songs at 2');
      const tids = await page.locator(ROWS).evaluateAll((els) => els.map((e) => Number(e.dataset.tid)));
      assert.ok(tids[1] >= 1e9 && tids[2] === tids[1] + 1, `dropped songs carry their ids: ${tids}`);

      await host_call(page, 'drop', [songs[0]], ...on_main);
      await page.waitForFunction((sel) => document.querySelectorAll(sel).length === 8, ROWS);
      assert.equal(await status_line(page), 'Added 1 song');
      await host_call(page, 'drop', [songs[0]], 1270, 750);
      assert.equal((await rows(page)).length, 8, 'nothing outside the player');
    } finally {
      await view.close();
    }
  });

  it('the LIST menu saves through SAVE PLAYLIST, asking before it writes over "a_b" for "a:b"', async () => {
    let stored = null;
    const { backend, view, page } = await player_with(NAMES.slice(0, 3), {
      answers: {
        pl_list: () => ['a_b', 'Other'],
        pl_save: ({ name, data }) => {
          stored = JSON.parse(data);
          return name.replace(/[^\p{L}\p{N} _-]/gu, '_');
        },
      },
    });
    const raw_dialogs = [];
    page.on('dialog', (d) => {
      raw_dialogs.push(d.message());
      d.dismiss();
    });
    try {
      // The first press into the playlist window gives it the focus.
      await page.locator(ROWS).first().click();
      await page.locator('#playlist-list-menu').click();
      await page.locator('#playlist-list-menu .save-list').click();
      const dialog = page.locator('.te-wrap .te-dlg');
      await dialog.waitFor();
      assert.equal(await dialog.locator('.te-title').textContent(), 'SAVE PLAYLIST');
      assert.match(await dialog.locator('input').inputValue(), /^set-\d{4}-\d\d-\d\d$/);
      assert.deepEqual(await dialog.locator('.te-item').allTextContents(), ['a_b', 'Other']);
      assert.equal(await dialog.locator('.te-note').first().textContent(), '3 songs · Dravik sees it too');

      // The question is the page's own: no answers no, and nothing is written.
      await dialog.locator('input').fill('a:b');
      const question = page.locator('.te-dlg.te-confirm');
      for (const answer of ['Cancel', 'Save over it']) {
        await dialog.locator('input').press('Enter');
        assert.equal(await question.locator('.te-msg').textContent(), 'A playlist called "a:b" is already saved. Save over it?');
        await question.locator('button', { hasText: answer }).click();
      }
      await backend.wait_for('pl_save');
      assert.equal(backend.calls.filter((c) => c.cmd === 'pl_save').length, 1);
      assert.deepEqual(raw_dialogs, []);
      assert.deepEqual(stored.map((e) => e.path), NAMES.slice(0, 3).map(path_of));
      // The first song was selected at start, so its length is known.
      assert.deepEqual(stored.slice(0, 2), [
        { path: '/music/one.wav', name: 'ONE', played: false, dur: 180 },
        { path: '/music/two.wav', name: 'TWO', played: false },
      ]);
      await page.waitForFunction(() => !document.querySelector('.te-wrap'));
      assert.equal(await page.locator('#vel-notice').textContent(), 'Saved playlist "a_b" (3 songs)');
    } finally {
      await view.close();
    }
  });

  it('ADD TO A PLAYLIST with a typed "a:b" extends the saved "a_b"; Escape closes a dialog', async () => {
    const saves = [];
    const { view, page } = await player_with(NAMES.slice(0, 2), {
      answers: {
        pl_list: () => ['a_b'],
        pl_load: ({ name }) => {
          if (name !== 'a_b') throw "that playlist isn't there any more";
          return JSON.stringify([{ path: '/music/one.wav', name: 'ONE', played: false, bpm: 120 }]);
        },
        pl_save: ({ name, data }) => {
          saves.push({ name, data: JSON.parse(data) });
          return name;
        },
      },
    });
    try {
      const rows_to_add = [{ p: '/music/ONE.wav', t: 'One' }, { p: '/music/six.wav', t: 'Six', a: 'Band', d: 200.4 }];
      await host_call(page, 'add_to_list', rows_to_add);
      const dialog = page.locator('.te-wrap .te-dlg');
      await dialog.waitFor();
      assert.equal(await dialog.locator('.te-title').textContent(), 'ADD TO A PLAYLIST');
      await dialog.locator('input').fill('a:b');
      await dialog.getByRole('button', { name: 'ADD', exact: true }).click();
      await page.waitForFunction(() => !document.querySelector('.te-wrap'));
      assert.deepEqual(saves, [{
        name: 'a_b',
        data: [
          { path: '/music/one.wav', name: 'ONE', played: false, bpm: 120 },
          { path: '/music/six.wav', name: 'Band - Six', played: false, dur: 200 },
        ],
      }]);
      assert.equal(await page.locator('#vel-notice').textContent(), 'Added 1 song to "a_b" (1 already in it)');

      await host_call(page, 'add_to_list', rows_to_add);
      await dialog.waitFor();
      await dialog.locator('input').press('Escape');
      await page.waitForFunction(() => !document.querySelector('.te-wrap'));
      assert.equal(saves.length, 1);
    } finally {
      await view.close();
    }
  });
});
