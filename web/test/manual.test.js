import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

const here = fileURLToPath(new URL('.', import.meta.url));
const WEB_OUT = resolve(process.env.VELMO_WEB_OUT ?? join(here, '..', '..', 'build', 'web'));
const MANUAL = join(WEB_OUT, 'manual');

// The manual's sections in reading order, as anchor and heading.
const SECTIONS = [
  ['start', 'Quick start'],
  ['glance', 'The screen at a glance'],
  ['menus', 'Menus'],
  ['player', 'The player windows'],
  ['strip', 'The playlist strip'],
  ['endless', 'Endless, More like this, Like this and Random'],
  ['library', 'Library'],
  ['folders', 'Music folders'],
  ['smart', 'Smart Views'],
  ['tags', 'Edit tags & Picard'],
  ['skins', 'Skins, HD and the look'],
  ['visuals', 'Visuals & screensaver'],
  ['mini', 'MINI mode'],
  ['server', 'REVUV OZOZUZ'],
  ['updates', 'Updates'],
  ['linux', 'On Linux'],
  ['keys', 'Keyboard'],
  ['windows', 'Desktop integration'],
  ['data', 'Files & troubleshooting'],
];

const PICTURES = ['overview', 'menu_play', 'menu_windows', 'menu_look', 'menu_visuals', 'menu_help', 'strip', 'library',
  'lib_menu', 'folders', 'smart', 'tags', 'mini', 'server', 'update'].map((n) => `${n}.png`);

const text = (html) => html.replace(/<[^>]+>/g, '').replaceAll('&amp;', '&').trim();
const all = (html, re) => [...html.matchAll(re)];

describe('the built user manual', () => {
  const html = readFileSync(join(MANUAL, 'index.html'), 'utf8');

  it('has its title, and its sections and contents links in order under the same words', () => {
    assert.equal(text(/<title>(.*?)<\/title>/.exec(html)[1]), 'VELMO - User Manual');
    assert.match(html, /<h1 id="top">VELMO<\/h1>/);
    const headings = all(html, /<h2 id="([^"]+)">(.*?)<\/h2>/g).map((m) => [m[1], text(m[2])]);
    assert.deepEqual(headings, SECTIONS);
    const nav = /<nav id="contents">([\s\S]*?)<\/nav>/.exec(html)[1];
    const links = all(nav, /<a href="#([^"]+)">(.*?)<\/a>/g).map((m) => [m[1], text(m[2])]);
    assert.deepEqual(links, SECTIONS);
    const menus = html.slice(html.indexOf('<h2 id="menus">'), html.indexOf('<h2 id="player">'));
    assert.deepEqual(all(menus, /<h3>(.*?)<\/h3>/g).map((m) => m[1]), ['PLAYLIST', 'PLAY', 'WINDOWS', 'LOOK', 'VISUALS', 'HELP']);
    assert.match(html, /<a class="totop" href="#top">\u2191 top<\/a>/);
    assert.match(html, /<div id="zoom">/);
  });

  it('shows the fifteen pictures, each once, and every one lies beside it', () => {
    const shown = all(html, /<img src="img\/([^"]+)"/g).map((m) => m[1]);
    assert.deepEqual([...shown].sort(), [...PICTURES].sort());
    for (const name of [...shown, 'about.png']) {
      const bytes = readFileSync(join(MANUAL, 'img', name));
      assert.equal(bytes.subarray(1, 4).toString(), 'PNG', name);
    }
  });

  it('numbers each legend 1 to n, as many as the parts its picture has badges for', () => {
    // A legend belongs to the last picture before it.
    const legends = all(html, /<ol class="legend">([\s\S]*?)<\/ol>/g).map((m) => [
      all(html.slice(0, m.index), /<img src="img\/([^"]+)"/g).at(-1)[1],
      all(m[1], /<b class="n">(\d+)<\/b>/g).map((n) => Number(n[1])),
    ]);
    assert.deepEqual(legends.map(([picture, numbers]) => [picture, numbers.length]),
      [['overview.png', 13], ['strip.png', 7], ['library.png', 9]]);
    for (const [picture, numbers] of legends) {
      assert.deepEqual(numbers, numbers.map((_, i) => i + 1), picture);
    }
  });
});
