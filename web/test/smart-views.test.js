import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { fuzzy_word_match, row_search_text, search_fold, search_rows } from '../src/smart-views.js';

const ROWS = [
  { p: '/m/The Beatels - Help.mp3', a: 'The Beatels', t: 'Help!', al: '', g: 'Rock' },
  { p: '/m/AC-DC/Back In Black.flac', a: 'AC/DC', t: 'Back in Black', al: 'Back in Black', g: 'Hard Rock' },
  { p: 'C:\\m\\acdc live.mp3', a: 'ACDC', t: 'Live', al: '', g: '' },
  { p: '/m/motor.mp3', a: 'Motörhead', t: 'Ace of Spades', al: '', g: 'Metal' },
  { p: '/m/beta.mp3', a: 'Beta Band', t: 'Dry the Rain', al: '', g: 'Indie' },
  { p: '/m/cat.mp3', a: 'Cat Power', t: 'Maybe Not', al: '', g: '' },
];
const texts = new Map(ROWS.map((r) => [r, row_search_text(r)]));
const found = (search) => search_rows(ROWS, search, (r) => texts.get(r)).map((r) => r.a);

describe('library search', () => {
  it('folds case, accents and punctuation', () => {
    assert.equal(search_fold('Motörhead’s “Ace”, AC/DC: Guns N\' Roses (Live) [1990]'), 'motorheads ace acdc guns n roses live 1990');
    assert.equal(texts.get(ROWS[2]), 'acdc live   acdc livemp3', 'empty album and genre, then the file name after a backslash');
  });

  it('finds by every word exactly first, tolerantly only when that finds nothing', () => {
    const cases = [
      ['beatles', ['The Beatels']],
      ['beatels help', ['The Beatels']],
      ['beat', ['The Beatels']],
      ['beat rain', ['Beta Band']],
      ['ac/dc', ['AC/DC', 'ACDC']],
      ['acdc', ['AC/DC', 'ACDC']],
      ['motorhead', ['Motörhead']],
      ['MOTÖRHEAD spades', ['Motörhead']],
      ['cta', []],
      ['', ROWS.map((r) => r.a)],
      ['  ', ROWS.map((r) => r.a)],
    ];
    for (const [search, artists] of cases) assert.deepEqual(found(search), artists, search);
  });

  it('matches a word to the start of a token with one error, two from eight letters', () => {
    const cases = [
      ['beat', 'beta', true],
      ['beat', 'beatles', true],
      ['beatles', 'beatels', true],
      ['beatles', 'baetels', false],
      ['motorhead', 'motrohaed', true],
      ['motorhead', 'mtrohaed', false],
      ['help', 'hepl', true],
      ['help', 'x', false],
      ['rain', 'ran', true],
      ['abcdefgh', 'abcdefghijkl', true],
    ];
    for (const [word, token, match] of cases) assert.equal(fuzzy_word_match(word, token), match, `${word} ${token}`);
  });
});
