import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import {
  about_text, artist_key, camelot_key, key_score, pair_score, pick_similar, sim_track, song_key, tempo_score,
} from '../../src/library/similarity.js';

// A seeded uniform source, so a pick is the same at every run.
function seeded(seed = 1) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

const track = (p, a, t, g, b, k, y) => sim_track({ p, a, t, g, b, k, y });
const rock = (i, a = `Band ${i}`) => track(`/m/rock${i}.flac`, a, `Song ${i}`, 'Rock', 120 + (i % 3), '8A', 1984 + (i % 4));

describe('similarity keys', () => {
  it('reads key texts as places on the wheel', () => {
    const cases = [
      ['Am', '8A'], ['8A', '8A'], ['08a', '8A'], [' 12 b ', '12B'], ['Bbm', '3A'], ['Ebmaj', '5B'], ['AM', '8A'],
      ['C', '8B'], ['Cm', '5A'], ['A major', '11B'], ['F#m', '11A'], ['G♭', '2B'], ['A-', '8A'], ['Bb', '6B'],
      ['B', '1B'], ['13A', ''], ['0A', ''], ['H', ''], ['Am7', ''], ['', ''], [null, ''],
    ];
    for (const [text, key] of cases) assert.equal(camelot_key(text), key, String(text));
  });

  it('scores keys, tempos and artists as the wheel and the ear hear them', () => {
    const keys = [['8A', '8A', 1], ['8A', '8B', 0.75], ['8A', '9A', 0.75], ['12A', '1A', 0.75], ['8A', '10A', 0.3],
      ['1B', '11B', 0.3], ['8A', '9B', 0], ['8A', '11A', 0], ['', '8A', 0]];
    for (const [a, b, score] of keys) assert.equal(key_score(a, b), score, `${a} ${b}`);
    const tempos = [[120, 60, 1], [120, 240, 1], [120, 123, 1], [120, 126, 0.7], [120, 131, 0.35], [120, 136, 0],
      [120, 150, -0.5], [120, 0, null], [30, 120, null], [undefined, 120, null]];
    for (const [a, b, score] of tempos) assert.equal(tempo_score(a, b), score, `${a} ${b}`);
    const artists = [['The Beatles', 'beatles'], ['Them', 'them'], ['Band feat. Guest', 'band'], ['Band ft Guest', 'band'],
      ['A & B', 'a'], ['A, B', 'a'], ['A x B', 'a'], ['Xzibit', 'xzibit'], ['Daft Punk', 'da'], ['  Lone  ', 'lone']];
    for (const [artist, key] of artists) assert.equal(artist_key(artist), key, artist);
    assert.equal(song_key('The Band', 'Song (Live) [2011 Remaster] - Edit!'), 'band|song edit');
    assert.equal(song_key('Band', 'SONG'), song_key('the band feat. x', 'Song (Remix)'));
  });
});

describe('pair score', () => {
  const seed = track('/s', 'Seed', 'S', 'Rock', 120, '8A', 1985);
  it('adds genre, tempo, key, era and artist terms', () => {
    const cases = [
      ['same genre, tempo, key, year, artist', ['Seed', 'Rock', 120, '8A', 1985], 30 + 20 + 12 + 10 + 6],
      ['same family, other genre text', ['X', 'Hard Rock', 0, '', 0], 22],
      ['neighbour family, tempo 0.7, relative key, 4 years', ['X', 'Blues', 126, '8B', 1989], 8 + 14 + 9 + 7],
      ['far family, far tempo, 30 years', ['X', 'Techno', 150, '3B', 2015], -12 - 10 - 6],
      ['no genre, era 8 years', ['X', '', 0, '', 1993], 3],
      ['unknown genre, 15 years', ['X', 'Zouk', 0, '', 2000], 0],
    ];
    for (const [name, [a, g, b, k, y], score] of cases) {
      assert.equal(pair_score(seed, track('/c', a, 'C', g, b, k, y)), score, name);
    }
  });

  it('keeps holiday and comedy songs apart from everything else, both ways', () => {
    const xmas = track('/x', 'X', 'Jingle', 'Christmas', 120, '8A', 1985);
    assert.equal(pair_score(seed, xmas), -100);
    assert.equal(pair_score(xmas, seed), -100);
    assert.equal(pair_score(xmas, track('/y', 'Y', 'Bells', 'Holiday', 0, '', 0)), 22);
    assert.equal(pair_score(seed, track('/z', 'Z', 'Joke', 'Comedy', 120, '8A', 1985)), -100);
  });

  it('describes the last seed', () => {
    assert.equal(about_text([track('/a', 'A', 'A', 'Techno', 128, '5A', 2004), seed]), 'Rock · ~120 BPM · 8A · 1980s');
    assert.equal(about_text([track('/a', 'A', 'A', 'Zouk', 0, 'H', 0)]), '');
    assert.equal(about_text([track('/a', 'A', 'A', '', 127.6, 'Am', 2001)]), '~128 BPM · 8A · 2000s');
  });
});

describe('pick_similar', () => {
  const xmas = track('/m/xmas.flac', 'Carol Band', 'Jingle', 'Christmas', 120, '8A', 1985);
  const pool = [...Array.from({ length: 12 }, (_, i) => rock(i)), xmas];

  it('never mixes a holiday song with other seeds, one seed either way', () => {
    for (let run = 1; run <= 20; run++) {
      const { picks } = pick_similar([rock(0)], pool, 20, new Set(), seeded(run));
      assert.ok(picks.length >= 8 && !picks.includes(xmas), `run ${run}`);
      const jingle = pick_similar([xmas], pool, 20, new Set(), seeded(run));
      assert.deepEqual(jingle.picks, [], `run ${run}`);
    }
  });

  it('counts a clash inside the mean of several seeds', () => {
    // Among twenty Christmas seeds one Rock seed's clash is outweighed.
    const xmas_seeds = Array.from({ length: 20 }, (_, i) => track(`/m/x${i}.flac`, `C${i}`, `X${i}`, 'Christmas', 120, '8A', 1985));
    const { picks } = pick_similar([...xmas_seeds, rock(0)], [rock(1), track('/m/xx.flac', 'C99', 'X99', 'Christmas', 120, '8A', 1985)], 5, new Set(), () => 0);
    assert.deepEqual(picks.map((p) => p.path), ['/m/xx.flac']);
    // Against two Rock seeds and a Christmas one a Rock song averages about
    // (70 + 70 - 100) / 3: below the bar alone, above it with the random part.
    const seeds = [rock(0), rock(1), xmas];
    assert.equal(pick_similar(seeds, pool, 20, new Set(), () => 0).picks.length, 0);
    const lucky = pick_similar(seeds, pool, 20, new Set(), () => 0.99).picks;
    assert.ok(lucky.length >= 8 && !lucky.includes(xmas));
  });

  it('limits artists and takes each song once', () => {
    const same = (i, a) => track(`/m/${a}${i}.flac`, a, `Song ${i}`, 'Rock', 120, '8A', 1985);
    const candidates = [
      ...[1, 2, 3].map((i) => same(i, 'Seedy')),
      ...[1, 2, 3].map((i) => same(i, 'Other')),
      track('/m/copy1.flac', 'Twin', 'Double (Live)', 'Rock', 120, '8A', 1985),
      track('/m/copy2.flac', 'The Twin', 'Double', 'Rock', 120, '8A', 1985),
      track('/m/again.flac', 'Seedy', 'Seed Song [Remaster]', 'Rock', 120, '8A', 1985),
    ];
    const seed = track('/m/seed.flac', 'Seedy', 'Seed Song', 'Rock', 120, '8A', 1985);
    for (let run = 1; run <= 20; run++) {
      const { picks } = pick_similar([seed], candidates, 20, new Set(), seeded(run));
      const by = (a) => picks.filter((p) => p.artist === a).length;
      assert.equal(by('Seedy'), 1, `one more by the seed's artist (run ${run})`);
      assert.equal(by('Other'), 2, `two by any other artist (run ${run})`);
      assert.equal(picks.filter((p) => p.path.includes('copy')).length, 1, `one copy of a song (run ${run})`);
      assert.ok(!picks.some((p) => p.path === '/m/again.flac'), `not the seed's own song again (run ${run})`);
    }
  });

  it('leaves out seeds and excluded paths, stops at the count, and chains by tempo and key', () => {
    const seed = track('/m/seed.flac', 'S', 'S', 'Rock', 120, '8A', 1985);
    const near = track('/m/near.flac', 'N', 'N', 'Rock', 120, '8A', 1985);
    const step = track('/m/step.flac', 'T', 'T', 'Rock', 126, '9A', 1985);
    const random = () => 0;
    assert.deepEqual(pick_similar([seed], [seed, near, step], 5, new Set(['/m/near.flac']), random).picks, [step]);
    assert.equal(pick_similar([seed], [near, step], 1, new Set(), random).picks.length, 1);
    assert.deepEqual(pick_similar([], [near], 5, new Set(), random), { picks: [], about: '' });
    assert.deepEqual(pick_similar([seed], [near], 0, new Set(), random).picks, []);
    // "loose" scores above "smooth" (52 against 48) but is slower than the
    // seed: the chain goes through the song that follows on smoothly first.
    const loose = track('/m/loose.flac', 'L', 'L', 'Rock', 136, '8A', 1985);
    const smooth = track('/m/smooth.flac', 'M', 'M', 'Hard Rock', 120, '8A', 2010);
    const { picks, about } = pick_similar([seed], [loose, smooth], 5, new Set(), random);
    assert.deepEqual(picks.map((p) => p.path), ['/m/smooth.flac', '/m/loose.flac']);
    assert.equal(about, 'Rock · ~120 BPM · 8A · 1980s');
  });
});
