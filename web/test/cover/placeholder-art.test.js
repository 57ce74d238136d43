import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import {
  art_initials, artist_title_from_path, make_placeholder_art, name_hue, placeholder_art,
} from '../../src/cover/placeholder-art.js';

const svg_of = (url) => decodeURIComponent(url.slice('data:image/svg+xml;charset=utf-8,'.length));

describe('made-up cover pictures', () => {
  it('takes initials from the first two words that count', () => {
    for (const [name, initials] of [
      ['The Night Owls', 'NO'],
      ['Salt & Pepper', 'SP'],
      ['', '\u266A'],
      ['  feat. ft the and n  ', '\u266A'],
      ['AC/DC', 'AD'],
      ['Simon + Garfunkel feat. Guest', 'SG'],
      ['"weird" al', 'WA'],
      ['björk', 'B'],
      ['2pac-shakur', '2S'],
    ]) assert.equal(art_initials(name), initials, name);
  });

  it('colours a picture by the name, without case, and "?" when there is none', () => {
    assert.equal(name_hue('Salt & Pepper'), name_hue('SALT & PEPPER'));
    assert.equal(name_hue(''), name_hue('?'));
    assert.equal(name_hue('?'), 63);
    const svg = svg_of(placeholder_art('', ''));
    assert.match(svg, /hsl\(63,55%,34%\)/);
    assert.match(svg, /hsl\(103,60%,14%\)/);
    assert.match(svg, />\u266A</);
  });

  it('draws the artist (else the title) as text, escaped and cut', () => {
    const svg = svg_of(placeholder_art(' ', '<Tom> & "Jerry\'s"'));
    assert.match(svg, />&lt;Tom&gt; &amp; &quot;Jerry&apos;s&quot;</);
    assert.doesNotMatch(svg, /<Tom>/);
    const long = 'A'.repeat(26) + 'BC';
    assert.match(svg_of(placeholder_art(long, '')), new RegExp(`>${'A'.repeat(25)}\u2026<`));
    assert.match(svg_of(placeholder_art('A'.repeat(26), '')), new RegExp(`>${'A'.repeat(26)}<`));
  });

  it('badges the edition and keeps one picture per edition and name', () => {
    const art = make_placeholder_art();
    assert.match(svg_of(art('X', '', 'dv')), /#e0353b/);
    assert.match(svg_of(art('X', '', 'vel')), /#5cc96f/);
    assert.equal(art('x', 'other'), art('X', ''));
    assert.equal(art.cached, 2);
  });

  it('empties its cache once it holds more than 2000 pictures', () => {
    const art = make_placeholder_art();
    for (let i = 0; i < 2001; i++) art(`artist ${i}`, '');
    assert.equal(art.cached, 2001);
    art('one more', '');
    assert.equal(art.cached, 1);
  });
});

describe('artist and title from a file name', () => {
  it('splits at the first " - " after a track number', () => {
    for (const [path, artist, title] of [
      ['/music/03 - Some Artist - Some Title.mp3', 'Some Artist', 'Some Title'],
      ['C:\\Music\\Intro.mp3', '', 'Intro'],
      ['12. Band - Song - Live.flac', 'Band', 'Song - Live'],
      ['- Leading.mp3', '', '- Leading'],
      ['1234 - Year.mp3', '1234', 'Year'],
      ['no extension', '', 'no extension'],
    ]) assert.deepEqual(artist_title_from_path(path), { artist, title }, path);
  });
});
