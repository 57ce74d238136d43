// Writes the user manual's pictures (web/pages/manual/img/): the built main
// page in Chromium with the browser tests' stand-in back end and an invented
// library, one screen at a time, with numbered badges that match the
// manual's legends. A screen this build cannot show yet is taken as the page
// stands, and said so on standard error.
//
//   make manual-shots   (or node tools/manual-shots/shots.mjs after a build)
import { mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { FAKE_MEDIA_SCRIPT } from '../../web/test/e2e/fake-media.js';
import { StandInBackEnd, close_browser, open_page, tone_wav } from '../../web/test/e2e/harness.js';

import { SONGS, listing } from './library.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const OUT = join(here, '..', '..', 'web', 'pages', 'manual', 'img');
const VIEW = { width: 1280, height: 760 };
const WAIT_MS = 4000;

const ROW = SONGS[3];
const tags_of = (path) => {
  const s = SONGS.find((x) => x.p === path) ?? ROW;
  return { path, title: s.t, artist: s.a, album: s.al, album_artist: '', genre: s.g, year: String(s.y), track: '4', art: '', art_info: '' };
};

const ANSWERS = {
  library: listing,
  plays: () => SONGS.slice(0, 12).map((s, i) => [s.p, 12 - i, 1765000000 - i * 3600]),
  pl_list: () => ['Sunday morning', 'Pre-show'],
  own_state: () => ({ running: false, done: 0, total: 0, last: '' }),
  own_roots: () => ['/home/sam/Music'],
  list_skins: () => [],
  tag_read: ({ path }) => tags_of(path),
  picard_found: () => true,
  net_state: () => ({ name: 'living-room', ip: '192.168.1.20', mode: 'own', parent: null, online: false, cache_mb: 4096, cached_mb: 0, unsent: 0, err: '' }),
  net_find: () => [{ ip: '192.168.1.31', port: 47822, name: 'Studio PC' }],
  check_update: () => ({ version: '0.2.0', notes: 'Smoother crossfade and a new theme.', date: '2026-12-01' }),
};

// Amber numbered badges over the page, each at the top left of its target.
async function draw_badges(page, targets) {
  const missing = await page.evaluate((list) => {
    const lost = [];
    list.forEach((target, i) => {
      // "text=..." names the library button reading exactly that.
      const el = target.startsWith('text=')
        ? [...document.querySelectorAll('#lib button, #lib label, #lib .lb-btn')].find((b) => b.textContent.trim() === target.slice(5))
        : document.querySelector(target);
      const box = el?.getBoundingClientRect();
      if (!box || !box.width) {
        lost.push(`${i + 1} (${target})`);
        return;
      }
      const badge = document.createElement('div');
      badge.className = 'manual-badge';
      badge.textContent = String(i + 1);
      // A badge would hide a small target: it stands just above it instead.
      const small = box.height < 40;
      const left = small ? box.left + box.width / 2 - 12 : box.left + 4;
      const top = small ? box.top - 27 : box.top + 4;
      Object.assign(badge.style, {
        position: 'fixed', zIndex: 100000, left: `${Math.max(2, left)}px`, top: `${Math.min(Math.max(2, top), innerHeight - 28)}px`,
        width: '24px', height: '24px', borderRadius: '50%', background: '#ffbe28', color: '#1a1000',
        font: 'bold 13px/24px "DejaVu Sans", sans-serif', textAlign: 'center', boxShadow: '0 0 0 2px #1a1000, 0 2px 6px #000',
      });
      document.body.append(badge);
    });
    return lost;
  }, targets);
  if (missing.length) console.error(`  no place for badge ${missing.join(', ')}`);
}

const clear_badges = (page) => page.evaluate(() => document.querySelectorAll('.manual-badge').forEach((b) => b.remove()));

// A box of `width` x `height` around the element (its centre when `centre`,
// else from its top left less `pad`), kept inside the view.
async function clip_around(page, selector, width, height, { centre = false, pad = 8 } = {}) {
  const box = await page.locator(`${selector} >> visible=true`).first().boundingBox({ timeout: WAIT_MS }).catch(() => null);
  if (!box) return { x: 0, y: 0, width: VIEW.width, height: VIEW.height };
  let x = centre ? box.x + box.width / 2 - width / 2 : box.x - pad;
  let y = centre ? box.y + box.height / 2 - height / 2 : box.y - pad;
  x = Math.round(Math.max(0, Math.min(x, VIEW.width - width)));
  y = Math.round(Math.max(0, Math.min(y, VIEW.height - height)));
  return { x, y, width, height };
}

async function try_step(name, step) {
  try {
    await step();
    return true;
  } catch (e) {
    console.error(`  ${name}: not shown in this build (${String(e.message ?? e).split('\n')[0]})`);
    return false;
  }
}

async function save(page, name, clip, badges = []) {
  if (badges.length) await draw_badges(page, badges);
  await page.screenshot({ path: join(OUT, name), clip });
  await clear_badges(page);
  console.log(`wrote ${name} (${clip.width} x ${clip.height})`);
}

const close_layers = async (page) => {
  await page.keyboard.press('Escape');
  await page.mouse.click(640, 5);
  await page.evaluate(() => document.querySelectorAll('.te-wrap').forEach((w) => w.remove()));
};

async function open_menu(page, name) {
  await page.locator('#bar .amenu-btn', { hasText: `${name} \u25BE` }).click();
  await page.locator('#bar .amenu.open .amenu-pop').waitFor({ timeout: WAIT_MS });
}

// A box a menu item opens, `width` x `height` around it (the middle of the
// view when this build does not show it).
async function shoot_dialog(page, { menu, item, file, ready, box, width, height }) {
  await open_menu(page, menu);
  await page.locator('#bar .amenu-item', { hasText: item }).click();
  const shown = await try_step(file, () => page.locator(ready).first().waitFor({ state: 'visible', timeout: WAIT_MS }));
  const middle = { x: (VIEW.width - width) / 2, y: (VIEW.height - height) / 2, width, height };
  await save(page, file, shown ? await clip_around(page, box, width, height, { centre: true }) : middle);
  await close_layers(page);
}

async function shoot_all(page) {
  await page.locator('#lib .lb-row').first().waitFor({ timeout: 20000 });
  // A song playing, so the title, time and cover show something.
  await page.locator('#lib .lb-btn', { hasText: /^Play$/ }).click();
  await page.waitForFunction(() => /\S/.test(document.getElementById('marquee')?.textContent ?? ''), null, { timeout: WAIT_MS }).catch(() => {});

  await save(page, 'overview.png', { x: 0, y: 0, ...VIEW }, [
    '#bar .lib', '#bar .amenu', '#main-window', '#equalizer-window', '#playlist-window', '.vel-pb.pb-endless',
    '#webamp [id*="milkdrop"], #webamp .gen-window:not(#playlist-window)', '#lib .lb-tree', '#lib .lb-list', '#lib .lb-foot',
    '#bar .vis', '#bar .mini', '#vel-art',
  ]);

  for (const [menu, file] of [['PLAY', 'menu_play.png'], ['WINDOWS', 'menu_windows.png'], ['LOOK', 'menu_look.png'],
    ['VISUALS', 'menu_visuals.png'], ['HELP', 'menu_help.png']]) {
    await open_menu(page, menu);
    const pop = await page.locator('#bar .amenu.open .amenu-pop').boundingBox();
    await save(page, file, await clip_around(page, '#bar .amenu.open', Math.ceil(pop.width) + 60, Math.ceil(pop.y + pop.height) + 14));
    await page.mouse.click(640, 5);
  }

  const strip = ['endless', 'prev', 'play', 'pause', 'stop', 'next', 'nono'].map((k) => `.vel-pb.pb-${k}`);
  const first = await page.locator(strip[0]).boundingBox();
  await save(page, 'strip.png', { x: Math.max(0, Math.round(first.x - 8)), y: Math.round(first.y - 32), width: 420, height: 66 }, strip);

  const lib = await page.locator('#lib').boundingBox();
  await save(page, 'library.png', { x: Math.round(lib.x), y: Math.round(lib.y), width: Math.round(lib.width), height: Math.round(lib.height) }, [
    '#lib .lb-tree .lb-node', '#lib .lb-search', 'text=Folders...', '#lib .lb-sec ~ .lb-sec ~ .lb-sec > .lb-group', '#lib .lb-head', '#lib .lb-foot .lb-btn',
    '#lib .lb-random', 'text=Like this', '#lib .lb-skip',
  ]);

  await page.locator('#lib .lb-row').nth(2).click({ button: 'right' });
  if (await try_step('song menu', () => page.locator('.lb-menu').waitFor({ timeout: WAIT_MS }))) {
    await save(page, 'lib_menu.png', await clip_around(page, '.lb-menu', 420, 420, { pad: 40 }));
  } else {
    await save(page, 'lib_menu.png', { x: lib.x, y: lib.y, width: 420, height: 420 });
  }
  await close_layers(page);

  await page.locator('#lib .lb-btn', { hasText: 'Folders...' }).click();
  await try_step('music folders', () => page.locator('#lib .lb-modal > *').first().waitFor({ timeout: WAIT_MS }));
  await save(page, 'folders.png', await clip_around(page, '#lib .lb-modal > *', 560, 460, { centre: true }));
  await page.evaluate(() => [...document.querySelectorAll('#lib .lb-modal button')].find((b) => b.textContent === 'Close')?.click());

  const smart = await try_step('smart view editor', async () => {
    await page.locator('#lib .lb-new-smart').click({ timeout: WAIT_MS });
    await page.locator('#lib .sv-dlg').waitFor({ timeout: WAIT_MS });
  });
  await save(page, 'smart.png', smart ? await clip_around(page, '#lib .sv-dlg', 560, 520, { centre: true })
    : { x: Math.round(lib.x), y: Math.round(lib.y), width: 560, height: 520 });
  await page.evaluate(() => [...document.querySelectorAll('#lib .sv-dlg button')].find((b) => b.textContent === 'Cancel')?.click());
  await close_layers(page);

  await page.evaluate(async (p) => (await window.__vel_test_page).host.edit_tags([{ p }]), ROW.p);
  await try_step('tag dialog', () => page.locator('.vel-tags.tg-read').waitFor({ timeout: WAIT_MS }));
  await save(page, 'tags.png', await clip_around(page, '.te-wrap .te-dlg', 680, 520, { centre: true }));
  await close_layers(page);

  await shoot_dialog(page, { menu: 'PLAY', item: 'REVUV OZOZUZ...', file: 'server.png', ready: '.te-wrap.vel-net .net-choice',
    box: '.te-wrap.vel-net .te-dlg', width: 620, height: 520 });
  await shoot_dialog(page, { menu: 'HELP', item: 'CHECK FOR UPDATES', file: 'update.png', ready: '.te-wrap.vel-upd',
    box: '.te-wrap.vel-upd .te-dlg', width: 560, height: 360 });
  await shoot_dialog(page, { menu: 'HELP', item: 'ABOUT', file: 'about.png', ready: '.te-wrap.vel-about',
    box: '.vel-about-box', width: 560, height: 440 });

  await page.locator('#bar .mini').click();
  await page.waitForFunction(() => document.body.classList.contains('mini'), null, { timeout: WAIT_MS }).catch(() => {});
  // Mini mode shrinks the program's window to the player windows and their strip.
  const mini = await page.evaluate(() => {
    const boxes = ['#ministrip', '#main-window', '#equalizer-window', '#playlist-window']
      .map((s) => document.querySelector(s)?.getBoundingClientRect()).filter((b) => b?.width);
    return { width: Math.max(...boxes.map((b) => b.right)), height: Math.max(...boxes.map((b) => b.bottom)) };
  });
  await save(page, 'mini.png', { x: 0, y: 0, width: Math.ceil(mini.width), height: Math.ceil(mini.height) });
}

mkdirSync(OUT, { recursive: true });
const song = tone_wav(20);
const backend = new StandInBackEnd({
  settings: JSON.stringify({ v: 4, visMode: 'rain', volume: 60 }),
  files: Object.fromEntries(SONGS.map((s) => [s.p, song])),
  answers: ANSWERS,
});
const view = await open_page(backend, { init: [FAKE_MEDIA_SCRIPT, 'globalThis.__vel_test_reach_page = true;'] });
try {
  await backend.wait_for('app_ready', () => true, 30000);
  await view.page.evaluate(() => window.__vel_test_page.then(() => true));
  await shoot_all(view.page);
  if (view.outside.length) throw new Error(`the page tried to leave loopback: ${view.outside.join(', ')}`);
} finally {
  await view.close();
  await close_browser();
}
