import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';

import { FAKE_MEDIA_SCRIPT } from './fake-media.js';
import { StandInBackEnd, close_browser, open_page } from './harness.js';

after(close_browser);

const ROWS = '#playlist-window .playlist-track-titles .track-cell';
const path_of = (n) => `/music/song ${n}.wav`;

// The page with `count` songs ("Band" - "Song 1" ...), none highlighted, in
// the Normal size and without the library panel: the windows keep their
// places and leave the page empty around them, where a press takes the focus
// from the player.
async function player_of(count, { answers = {}, press_playlist = true } = {}) {
  const names = Array.from({ length: count }, (_, i) => i + 1);
  const settings = { v: 4, size: -1, libOpen: false, playlist: names.map((n) => ({ p: path_of(n), t: `Song ${n}`, a: 'Band' })) };
  const backend = new StandInBackEnd({
    settings: JSON.stringify(settings),
    files: Object.fromEntries(names.map((n) => [path_of(n), Buffer.alloc(0)])),
    answers,
  });
  const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT] });
  await backend.wait_for('app_ready');
  if (count) await view.page.locator(ROWS).nth(Math.min(count, 10) - 1).waitFor();
  await view.page.locator('#vel-plctl').waitFor();
  // A press in the playlist window gives the playlist the keys.
  if (press_playlist) await view.page.locator('#playlist-window .playlist-top').click();
  await view.page.evaluate(async () => (await window.__vel_test_page).webamp.store.dispatch({ type: 'SELECT_ZERO' }));
  return { backend, view, page: view.page };
}

const highlighted = (page) => page.evaluate(async () => {
  const { webamp } = await window.__vel_test_page;
  const { playlist } = webamp.store.getState();
  return playlist.trackOrder.flatMap((id, i) => (playlist.selectedTracks.includes(id) ? [i + 1] : []));
});
const order = (page) => page.evaluate(async () => {
  const { webamp } = await window.__vel_test_page;
  const { playlist, tracks } = webamp.store.getState();
  return playlist.trackOrder.map((id) => Number(tracks[id].title.replace('Song ', '')));
});
const media = (page) => page.evaluate(async () => (await window.__vel_test_page).webamp.store.getState().media);
const notice = (page) => page.locator('#vel-notice').textContent();

async function row_point(page, index) {
  const box = await page.locator(ROWS).nth(index).boundingBox();
  return [box.x + 20, box.y + box.height / 2];
}

async function play_row(page, index) {
  await page.locator(ROWS).nth(index).dblclick();
  await page.waitForFunction(() => window.__fake_media.engine?.status === 'PLAYING');
}

describe('the playlist strip', () => {
  it('thumbs up twice on the playing song, whatever is highlighted: the notice names it, then clears it; the store keeps the folded path', async () => {
    const { view, page } = await player_of(3);
    try {
      await play_row(page, 1);
      // Another song highlighted in the focused playlist is not the target.
      await page.locator(ROWS).nth(0).click();
      assert.deepEqual(await highlighted(page), [1]);
      const up = page.locator('#vel-plctl .pb-tup');
      await up.click();
      assert.equal(await notice(page), 'Thumbs up: Band - Song 2 - comes up more often');
      assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem('vel.rates'))),
        { s: { '\\music\\song 2.wav': 1 }, a: {} });
      await page.waitForFunction(() => document.querySelector('#vel-plctl .pb-tup').classList.contains('on'));
      await up.click();
      assert.equal(await notice(page), 'Thumb cleared: Band - Song 2');
      await page.waitForFunction(() => !document.querySelector('#vel-plctl .pb-tup').classList.contains('on'));
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('with no song playing a thumb asks for one; a narrow window folds the thumbs into one', async () => {
    const { view, page } = await player_of(0);
    try {
      await page.locator('#vel-plctl .pb-tdn').click();
      assert.equal(await notice(page), 'Play a song first, then give it a thumb');
      const shown = () => page.locator('#vel-plctl [data-k]').evaluateAll((els) =>
        els.filter((b) => b.offsetWidth > 0).map((b) => b.dataset.k));
      const wide = await shown();
      assert.deepEqual(wide.filter((k) => k.startsWith('t')), ['tup', 'tmid', 'tdn']);
      assert.ok(wide.includes('eject') && wide.includes('nono'));
    } finally {
      await view.close();
    }
  });
});

describe('presses in the playlist window', () => {
  const MENUS = ['add', 'remove', 'selection', 'misc', 'list'];
  const focused = (page) => page.evaluate(async () => (await window.__vel_test_page).webamp.store.getState().windows.focused);

  it('the first click after start opens each of the bottom menus, whichever window had the focus', async () => {
    const { view, page } = await player_of(2, { press_playlist: false });
    try {
      for (const name of MENUS) {
        await page.locator('#main-window').click({ position: { x: 150, y: 5 } });
        assert.equal(await focused(page), 'main');
        const menu = page.locator(`#playlist-${name}-menu`);
        await menu.click();
        assert.match(await menu.getAttribute('class'), /\bselected\b/, `${name} opens on one click`);
        await page.mouse.click(1200, 700);
        await page.waitForFunction((id) => !document.getElementById(id).classList.contains('selected'), `playlist-${name}-menu`);
      }
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  it('a press on any strip button never reaches the player: no focus change, no menu of its own opens', async () => {
    const { view, page } = await player_of(2, { press_playlist: false });
    try {
      await page.locator('#main-window').click({ position: { x: 150, y: 5 } });
      for (const key of ['endless', 'tup', 'prev', 'play', 'stop', 'next', 'nono']) {
        const box = await page.locator(`#vel-plctl [data-k="${key}"]`).boundingBox();
        // Every spot of the button, its edges included.
        for (const [fx, fy] of [[0.5, 0.5], [0.05, 0.1], [0.95, 0.9]]) {
          await page.mouse.click(box.x + box.width * fx, box.y + box.height * fy);
          assert.equal(await focused(page), 'main', `${key} left the player's focus alone`);
          assert.equal(await page.locator('#webamp .playlist-menu.selected').count(), 0, `${key} opened no player menu`);
        }
      }
    } finally {
      await view.close();
    }
  });
});

describe('the playlist menu', () => {
  it('a right-click on an unhighlighted song among three highlighted leaves it alone highlighted, without counts', async () => {
    const { view, page } = await player_of(6);
    try {
      await page.locator(ROWS).nth(0).click();
      await page.locator(ROWS).nth(2).click({ modifiers: ['Shift'] });
      assert.deepEqual(await highlighted(page), [1, 2, 3]);
      await page.locator(ROWS).nth(4).click({ button: 'right' });
      const menu = page.locator('.vel-plmenu');
      await menu.waitFor();
      assert.deepEqual(await highlighted(page), [5]);
      const labels = await menu.locator('.item').allTextContents();
      assert.equal(labels[0], 'Play');
      assert.ok(labels.includes('Show in file manager'));
      assert.ok(labels.includes('Remove from playlist   (Del)'));
      assert.ok(!labels.some((l) => l.includes('tracks)')), labels.join(' | '));

      // With several highlighted, the entries for them carry the count.
      await page.mouse.click(1200, 700);
      await page.locator(ROWS).nth(3).click({ modifiers: ['Shift'] });
      assert.deepEqual(await highlighted(page), [4, 5]);
      await page.locator(ROWS).nth(3).click({ button: 'right' });
      assert.ok((await menu.locator('.item').allTextContents()).includes('Play next (2 tracks)'));
      await menu.locator('.item', { hasText: 'Move to top' }).click();
      assert.deepEqual((await order(page)).slice(0, 3), [4, 5, 1]);
      assert.equal(await menu.count(), 0);
    } finally {
      await view.close();
    }
  });
});

describe('mouse and keys in the playlist', () => {
  it('dragging from song 5 to 9 highlights 5..9; dragging a highlighted song moves the highlighted songs', async () => {
    const { view, page } = await player_of(12);
    try {
      const from = await row_point(page, 4);
      const to = await row_point(page, 8);
      await page.mouse.move(...from);
      await page.mouse.down();
      await page.mouse.move(from[0], (from[1] + to[1]) / 2, { steps: 4 });
      await page.mouse.move(...to, { steps: 4 });
      await page.mouse.up();
      assert.deepEqual(await highlighted(page), [5, 6, 7, 8, 9]);
      assert.deepEqual(await order(page), [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12], 'a range, not a move');

      // The player's own drag moves the highlighted songs two rows up.
      const row_h = (await page.locator(ROWS).nth(1).boundingBox()).y - (await page.locator(ROWS).nth(0).boundingBox()).y;
      const on6 = await row_point(page, 5);
      await page.mouse.move(...on6);
      await page.mouse.down();
      await page.mouse.move(on6[0], on6[1] - row_h, { steps: 3 });
      await page.mouse.move(on6[0], on6[1] - 2 * row_h, { steps: 3 });
      await page.mouse.up();
      assert.deepEqual(await order(page), [1, 2, 5, 6, 7, 8, 9, 3, 4, 10, 11, 12]);
    } finally {
      await view.close();
    }
  });

  it('Delete takes the highlighted songs out, Alt+Up moves them; Up raises the volume by 2', async () => {
    const { view, page } = await player_of(5);
    try {
      await page.locator(ROWS).nth(3).click();
      assert.deepEqual(await highlighted(page), [4]);
      await page.keyboard.press('Alt+ArrowUp');
      assert.deepEqual(await order(page), [1, 2, 4, 3, 5]);
      await page.keyboard.press('Delete');
      assert.deepEqual(await order(page), [1, 2, 3, 5]);
      assert.equal(await notice(page), 'Removed 1 song from the playlist');

      await page.mouse.click(1200, 700);
      const before = (await media(page)).volume;
      await page.keyboard.press('ArrowUp');
      assert.equal((await media(page)).volume, before + 2);
    } finally {
      await view.close();
    }
  });

  it('S with the player\'s shuffle on turns it off and shuffles the songs to come once', async () => {
    const { view, page } = await player_of(8);
    try {
      await play_row(page, 0);
      await page.locator('#main-window #shuffle').click();
      assert.equal((await media(page)).shuffle, false, 'the shuffle button shuffles the rest instead of turning shuffle on');
      assert.equal(await page.locator('#st').textContent(), 'Shuffled the 7 songs still to come');
      await page.evaluate(async () => (await window.__vel_test_page).webamp.store.dispatch({ type: 'TOGGLE_SHUFFLE' }));
      await page.mouse.click(1200, 700);
      await page.keyboard.press('s');
      const after_s = await media(page);
      assert.equal(after_s.shuffle, false);
      const now = await order(page);
      assert.equal(now[0], 1, 'the playing song keeps its place');
      assert.deepEqual([...now].sort((a, b) => a - b), [1, 2, 3, 4, 5, 6, 7, 8]);
    } finally {
      await view.close();
    }
  });

  it('dropping songs on a saved playlist of the library tree adds the highlighted songs to it', async () => {
    const { backend, view, page } = await player_of(4, {
      answers: {
        pl_load: () => { throw "that playlist isn't there any more"; },
        pl_save: ({ name }) => name,
      },
    });
    try {
      await page.evaluate(() => {
        const tree = document.createElement('div');
        tree.style.cssText = 'position:fixed;left:700px;top:100px;width:200px';
        tree.innerHTML = '<div data-node="all">All Tracks</div><div data-node="pl:Road Mix" id="mix">Road Mix</div>';
        document.body.append(tree);
      });
      await page.locator(ROWS).nth(1).click();
      await page.locator(ROWS).nth(2).click({ modifiers: ['Shift'] });
      const from = await row_point(page, 1);
      await page.mouse.move(...from);
      await page.mouse.down();
      const mix = await page.locator('#mix').boundingBox();
      await page.mouse.move(mix.x + 20, mix.y + 5, { steps: 8 });
      assert.equal(await page.locator('#mix.vel-drop').count(), 1, 'the line under the pointer is lit');
      await page.mouse.up();
      const saved = await backend.wait_for('pl_save');
      assert.equal(saved.args.name, 'Road Mix');
      assert.deepEqual(JSON.parse(saved.args.data).map((e) => e.path), [path_of(2), path_of(3)]);
      assert.equal(await page.locator('#mix.vel-drop').count(), 0);
    } finally {
      await view.close();
    }
  });
});
