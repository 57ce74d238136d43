import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import {
  base_rows, build_views, dead_notice, letter_position, letter_of, make_rank_cache, play_counts, refilter, sort_rows, status_text,
} from '../../src/library/library-views.js';
import { genre_family, group_families } from '../../src/library/similarity.js';

const NOW = 1_800_000_000;
const DAY = 86400;

// 30 songs: an empty artist, year and genre, a null BPM, hidden rows, an
// "otf" folder written in other letter case, and a family with one genre.
function listing() {
  const tracks = [];
  const genres = ['Deep House', 'Techno', 'Punk Rock', 'Polka', ''];
  for (let i = 0; i < 25; i++) {
    tracks.push({
      p: `/Music/${i % 5 === 0 ? 'OTF' : 'lib'}/song${String(i).padStart(2, '0')}.mp3`,
      t: `Title ${String(i).padStart(2, '0')}`, a: i === 3 ? '' : `Artist ${String.fromCharCode(65 + (i % 7))}`,
      al: 'Al', g: genres[i % 5], b: i === 4 ? null : 100 + i, k: '', d: 100, ad: NOW - (i < 3 ? DAY : 60 * DAY),
      h: i >= 22, f: '', y: i === 6 ? 0 : 1990 + i,
    });
  }
  for (let i = 25; i < 30; i++) {
    tracks.push({ p: `/music/lib/song${i}.mp3`, t: `Title ${i}`, a: 'Zed', al: '', g: 'Blues', b: 0, k: '', d: null, ad: 0, h: false, f: '', y: 2000 });
  }
  return { found: true, otf: '/music/otf', tracks };
}

// Plays: song00 ten times (recently), song01 once 100 days ago.
const PLAYS = play_counts([['/Music/OTF/song00.mp3', 10, NOW - DAY], ['/Music/lib/song01.mp3', 1, NOW - 100 * DAY], 'junk']);

function views({ only_dv = false, lists = new Map(), l = listing() } = {}) {
  const rows = base_rows(l, only_dv);
  const nodes = build_views({ rows, listing: l, plays: PLAYS, lists, now: NOW, rating: () => 0 });
  const column = { key: 'a', desc: false, user: false };
  const show = (id, col = column, search = '') =>
    refilter({ node: nodes.find((n) => n.id === id), rows, search, text_of: (r) => `${r.a} ${r.t}`.toLowerCase(), column: col, plays: PLAYS }).rows;
  return { nodes, rows, show };
}

describe('library views', () => {
  it('builds the library views with their counts', () => {
    const { nodes, show } = views({ lists: new Map([['Set', new Set(['\\music\\lib\\song01.mp3', '\\gone.mp3'])]]) });
    const counts = Object.fromEntries(['all', 'recent', 'never', 'stale', 'most', 'otf'].map((id) => [id, show(id).length]));
    assert.deepEqual(counts, { all: 30, recent: 3, never: 28, stale: 29, most: 2, otf: 5 });
    assert.deepEqual(show('most').map((r) => r.t), ['Title 00', 'Title 01'], 'most played first');
    assert.deepEqual(show('otf').map((r) => r.p.split('/')[2]), ['OTF', 'OTF', 'OTF', 'OTF', 'OTF'], 'any letter case');
    const pl = nodes.find((n) => n.id === 'pl:Set');
    assert.equal(pl.count, 2);
    assert.deepEqual(show('pl:Set').map((r) => r.t), ['Title 01']);
    assert.deepEqual(show('b:90 - 110').map((r) => r.b).sort(), [100, 101, 102, 103, 105, 106, 107, 108, 109]);
  });

  it('hides what the folder switches hide, and has no On The Fly view without an otf folder', () => {
    assert.equal(views({ only_dv: true }).show('all').length, 27);
    const l = listing();
    l.otf = '';
    assert.equal(views({ l }).nodes.some((n) => n.id === 'otf'), false);
  });

  it('groups genres in families; a family of one genre gets no genre nodes', () => {
    const { nodes } = views();
    const genre_nodes = nodes.filter((n) => n.id.startsWith('gf:') || n.id.startsWith('g:')).map((n) => `${n.id} ${n.count}`);
    assert.deepEqual(genre_nodes, [
      'gf:Electronic 10', 'g:deep house 5', 'g:techno 5', 'gf:Blues 5', 'gf:Punk 5', 'gf:Other 5', 'gf:(no genre) 5',
    ]);
    const artists = nodes.filter((n) => n.id.startsWith('ar:')).map((n) => n.label);
    assert.deepEqual(artists.slice(-2), ['Zed', '(no artist)'], 'the empty artist last');
  });

  it('keeps Most Played to 200 by plays even after a column sort elsewhere', () => {
    const tracks = Array.from({ length: 250 }, (_, i) => ({ p: `/m/${i}`, t: `T${i}`, a: 'A', y: 0 }));
    const plays = play_counts(tracks.map((r, i) => [r.p, i + 1, NOW]));
    const nodes = build_views({ rows: tracks, listing: {}, plays, now: NOW, rating: () => 0 });
    const most = nodes.find((n) => n.id === 'most');
    const user_sorted = { key: 't', desc: false, user: false };
    const rows = refilter({ node: most, rows: tracks, search: '', text_of: () => '', column: user_sorted, plays }).rows;
    assert.equal(rows.length, 200);
    assert.deepEqual([rows[0].p, rows[199].p], ['/m/249', '/m/50']);
  });

  it('puts rows without artist, year or BPM last in both directions', () => {
    const { rows } = views();
    for (const desc of [false, true]) {
      assert.equal(sort_rows(rows, 'a', desc, PLAYS).at(-1).a, '', `artist ${desc}`);
      assert.equal(sort_rows(rows, 'y', desc, PLAYS).at(-1).y, 0, `year ${desc}`);
      const by_bpm = sort_rows(rows, 'b', desc, PLAYS);
      assert.ok(by_bpm.slice(-6).every((r) => !(r.b > 0)), `BPM ${desc}`);
    }
    assert.deepEqual(sort_rows(rows, 'y', true, PLAYS).slice(0, 2).map((r) => r.y), [2014, 2013]);
  });

  it('takes a view from the kept orders of all rows exactly as sorting it afresh gives it', () => {
    const { nodes, rows } = views();
    const rank_of = make_rank_cache(rows);
    const kept = new Map();
    const sorted = (key, desc) => {
      if (!kept.has(`${key} ${desc}`)) kept.set(`${key} ${desc}`, sort_rows(rows, key, desc, PLAYS, rank_of));
      return kept.get(`${key} ${desc}`);
    };
    const text_of = (r) => `${r.a} ${r.t}`.toLowerCase();
    const columns = [['a', false], ['a', true], ['t', true], ['y', true], ['b', false], ['g', false], ['al', true], ['plays', true]];
    // An empty search, an exact one and one only the tolerant pass finds.
    for (const search of ['', 'artist b', 'titel']) {
      for (const [key, desc] of columns) {
        for (const node of nodes) {
          const column = { key, desc, user: true };
          const fresh = refilter({ node, rows, search, text_of, column, plays: PLAYS }).rows;
          const from_kept = refilter({ node, rows, search, text_of, column, plays: PLAYS, sorted }).rows;
          assert.deepEqual(from_kept.map((r) => r.p), fresh.map((r) => r.p), `${node.id} by ${key} ${desc} "${search}"`);
        }
      }
    }
  });

  it('writes counts and durations into the status', () => {
    const row = (d) => ({ d });
    const cases = [
      [[row(100), row(200)], [], '2 tracks  [5:00]'],
      [[row(3600), row(5)], [row(5)], '1 selected of 2  [0:05]'],
      [[row(3000), row(700)], [], '2 tracks  [1:01:40]'],
      [[row(null), row(0)], [], '2 tracks'],
    ];
    for (const [view, selected, text] of cases) assert.equal(status_text(view, selected), text);
  });

  it('reports songs whose files are gone once per count', () => {
    let reported = -1;
    const notices = [];
    for (const dead of [0, 2, 2, 1, 1, 0, 1]) {
      const text = dead_notice(dead, reported);
      if (text) notices.push(text);
      reported = dead;
    }
    assert.deepEqual(notices.map((t) => t.slice(0, 44)), [
      '2 songs in Dravik\'s library have no file any',
      '1 song in Dravik\'s library has no file any m',
      '1 song in Dravik\'s library has no file any m',
    ]);
  });

  it('finds the A-Z letter of a row and the row to jump to', () => {
    const view = [{ a: '¡Ay' }, { a: 'Ärzte' }, { a: 'Beta' }, { a: 'Delta' }];
    assert.deepEqual(view.map((r) => letter_of(r, 'a')), ['#', 'A', 'B', 'D']);
    assert.equal(letter_of({ a: 'x', t: 'Omega' }, 't'), 'O');
    assert.equal(letter_of({ a: 'x', y: 1999 }, 'y'), 'X', 'other keys go by artist');
    const cases = [['B', false, 2], ['C', false, 3], ['Z', false, -1], ['#', false, 0], ['C', true, 2]];
    for (const [letter, desc, at] of cases) {
      const list = desc ? [{ a: 'Delta' }, { a: 'Beta' }, { a: 'Alpha' }] : view;
      assert.equal(letter_position(list, 'a', letter, desc), desc ? 1 : at, `${letter} ${desc}`);
    }
  });
});

describe('genre families', () => {
  it('names the family of a genre', () => {
    const cases = [
      ['Melodic Death Metal', 'Metal'], ['Pop Punk', 'Punk'], ['punk rock', 'Punk'], [' Deep House ', 'Electronic'],
      ['Trip Hop', 'Electronic'], ['Jazz Rap', 'Hip Hop'], ['Italo Disco', 'R&B / Soul'], ['Dance Pop', 'Pop'], ['Synthpop', 'Other'],
      ['Polka', 'Other'], ['', '(no genre)'], ['   ', '(no genre)'], ['Comedy Rock', 'Comedy Rock'], ['80\'s', 'Pop'],
      ['Industrial/Heavy Metal/Hard Rock', 'Metal'], ['Alternative Rock/Industrial', 'Rock'], ['Hardcore', 'Punk'],
      ['Happy Hardcore', 'Electronic'], ['Reggaeton', 'Reggae / Ska'], ['Christmas - Humour', 'Holiday'],
      ['Neue Deutsche Härte', 'Metal'], ['Alt Country', 'Country'], ['R&B', 'R&B / Soul'],
    ];
    for (const [genre, family] of cases) assert.equal(genre_family(genre), family, genre);
  });

  it('adds up genres that fold alike and orders families and genres by count', () => {
    const families = group_families([['House', 2], [' house', 3], ['Techno', 4], ['Polka', 9], ['', 1], ['Blues', 1], ['Metal', 1]]);
    assert.deepEqual(families.map((f) => [f.name, f.count]), [
      ['Electronic', 9], ['Blues', 1], ['Metal', 1], ['Other', 9], ['(no genre)', 1],
    ]);
    assert.deepEqual(families[0].genres.map((g) => [g.label, g.count]), [['House', 5], ['Techno', 4]]);
    assert.equal(families[4].genres[0].label, '(no genre)');
  });
});
