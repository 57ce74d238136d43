import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import {
  fuzzy_word_match, listing_genres, row_search_text, search_fold, search_rows, smart_nodes, smart_record, smart_test,
  ticked_at_opening, ticked_summary,
} from '../../src/library/smart-views.js';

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

describe('smart views', () => {
  const NOW = 1_800_000_000;
  const DAY = 86400;
  const SONGS = [
    { p: '/m/00 Compelations/a.mp3', a: 'DJ Alpha', t: 'Night Drive', al: 'Roads', g: 'Deep House', b: 124, ad: NOW - 2 * DAY },
    { p: '/m/b.mp3', a: 'Beta', t: 'Morning', al: 'Days', g: ' Techno ', b: 0, ad: NOW - 40 * DAY },
    { p: '/m/c.mp3', a: 'Gamma', t: 'Noon', al: 'Night Album', g: 'Acid House', b: null, ad: NOW - 400 * DAY },
    { p: '/m/d.mp3', a: 'Delta', t: 'Dusk', al: '', g: 'Rock', b: 118, ad: NOW - 1 * DAY },
  ];
  const plays = new Map([['/m/b.mp3', { n: 3, last: NOW - 5 * DAY }], ['/m/d.mp3', { n: 1, last: NOW - 100 * DAY }]]);
  const passing = (view) => SONGS.filter(smart_test(view, { plays, now: NOW })).map((r) => r.p.slice(-5));

  it('keeps the rows that pass every filled condition', () => {
    const cases = [
      [{}, ['a.mp3', 'b.mp3', 'c.mp3', 'd.mp3']],
      [{ genres: ['techno', 'rock'] }, ['b.mp3', 'd.mp3']],
      [{ genres: [], genre: 'house, ,ROCK' }, ['a.mp3', 'c.mp3', 'd.mp3']],
      [{ genres: ['rock'], genre: 'house' }, ['d.mp3']],
      [{ artist: '  dj ' }, ['a.mp3']],
      [{ folder: 'compelations' }, ['a.mp3']],
      [{ bpmMax: 128 }, ['a.mp3', 'd.mp3']],
      [{ bpmMin: 120 }, ['a.mp3']],
      [{ bpmMin: 1, bpmMax: 120 }, ['d.mp3']],
      [{ addedDays: 30 }, ['a.mp3', 'd.mp3']],
      [{ notPlayedDays: 90 }, ['a.mp3', 'c.mp3', 'd.mp3']],
      [{ notPlayedDays: 5 }, ['a.mp3', 'b.mp3', 'c.mp3', 'd.mp3']],
      [{ text: 'NIGHT' }, ['a.mp3', 'c.mp3']],
      [{ text: 'night drive' }, ['a.mp3']],
      [{ bpmMin: 'x', limit: 0 }, ['a.mp3', 'b.mp3', 'c.mp3', 'd.mp3']],
    ];
    for (const [view, expected] of cases) assert.deepEqual(passing(view), expected, JSON.stringify(view));
  });

  it('turns the list into views with their orders and limits', () => {
    const nodes = smart_nodes([
      { id: 'r', name: 'R', order: 'random', limit: 300 }, { id: 'a', name: 'A', order: 'added' },
      { id: 'b', name: 'B', order: 'bpm', limit: 0 }, { id: 'p', name: 'P', order: 'plays' }, { id: 't', name: 'T', order: 'title' },
      { id: 'x', name: 'X', order: 'artist' }, null,
    ], { plays, now: NOW });
    assert.deepEqual(nodes.map((n) => [n.id, n.label, n.order, !!n.desc, n.limit]), [
      ['s:r', 'R', 'random', false, 300], ['s:a', 'A', 'ad', true, undefined], ['s:b', 'B', 'b', false, undefined],
      ['s:p', 'P', 'plays', true, undefined], ['s:t', 'T', 't', false, undefined], ['s:x', 'X', undefined, false, undefined],
    ]);
  });

  it('saves the dialog as a new record', () => {
    const fields = {
      name: '  ', artist: ' dj ', text: '', folder: ' ', bpmMin: '12abc', bpmMax: '0', addedDays: '-3', notPlayedDays: '1e1',
      limit: '', order: 'bpm',
    };
    assert.deepEqual(smart_record('k1', fields, ['rock', 'deep house']),
      { id: 'k1', name: 'Smart view', genres: ['rock', 'deep house'], artist: 'dj', bpmMin: 12, notPlayedDays: 10, order: 'bpm' });
    assert.deepEqual(smart_record('k2', { name: 'Old', limit: 'abc', order: 'nonsense' }, []), { id: 'k2', name: 'Old', order: 'random' });
  });

  it('lists the genres, ticks the older form and sums up the ticks', () => {
    const genres = listing_genres([...SONGS, { g: 'deep house' }, { g: '  ' }], (a, b) => a.localeCompare(b));
    assert.deepEqual(genres.map((g) => [g.genre, g.label, g.count]),
      [['acid house', 'Acid House', 1], ['deep house', 'Deep House', 2], ['rock', 'Rock', 1], ['techno', 'Techno', 1]]);
    assert.deepEqual(ticked_at_opening({ genre: 'HOUSE' }, genres), ['acid house', 'deep house']);
    assert.deepEqual(ticked_at_opening({ genres: ['rock'], genre: 'house' }, genres), ['rock']);
    assert.equal(ticked_summary([], genres), 'No genres ticked - every genre is included.');
    assert.equal(ticked_summary(['rock', 'acid house'], genres), '2 ticked: Acid House, Rock');
    const many = Array.from({ length: 10 }, (_, i) => ({ genre: `g${i}`, label: `G${i}` }));
    assert.equal(ticked_summary(many.map((g) => g.genre), many), '10 ticked: G0, G1, G2, G3, G4, G5, G6, G7, ...');
  });
});
