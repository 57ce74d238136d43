import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { make_thumbs } from '../../src/library/thumbs.js';

// Local storage in a map; `failing` makes every write throw.
function memory_storage(initial = {}, { failing = false } = {}) {
  const items = new Map(Object.entries(initial));
  return {
    items,
    getItem: (k) => (items.has(k) ? items.get(k) : null),
    setItem(k, v) {
      if (failing) throw new Error('quota');
      items.set(k, String(v));
    },
  };
}

const stored = (storage) => JSON.parse(storage.getItem('vel.rates'));

describe('ratings', () => {
  it("a song's own rating beats its artist's in both directions", () => {
    const t = make_thumbs({ storage: memory_storage() });
    t.set_artist_thumb('  The Band ', 1);
    t.set_song_thumb('/m/down.mp3', -1);
    t.set_artist_thumb('Other', -1);
    t.set_song_thumb('/m/up.mp3', 1);
    assert.equal(t.thumb_rating('/m/down.mp3', 'the band'), -1);
    assert.equal(t.thumb_rating('/m/plain.mp3', 'THE BAND'), 1, 'the artist counts for unrated songs');
    assert.equal(t.thumb_rating('/m/up.mp3', 'Other'), 1);
    assert.equal(t.may_add_automatically('/m/down.mp3', 'The Band', 0), false);
    assert.equal(t.may_add_automatically('/m/up.mp3', 'Other', 0), true);
    assert.equal(t.thumb_weight('/m/up.mp3', 'Other'), 2);
    t.set_song_thumb('/m/mid.mp3', 0.5);
    assert.deepEqual(['/m/up.mp3', '/m/mid.mp3', '/m/down.mp3', '/m/none.mp3'].map((p) => [t.thumb_mark(p, ''), t.thumb_weight(p, '')]),
      [['up', 2], ['mid', 1.5], ['down', 1], ['', 1]]);
  });

  it('paths differing in slashes or case share a key, stored folded; clearing stores no 0', () => {
    const storage = memory_storage();
    const t = make_thumbs({ storage });
    t.set_song_thumb('/Music/A.mp3', 1);
    assert.equal(t.song_thumb('\\music\\a.mp3'), 1);
    assert.deepEqual(stored(storage), { s: { '\\music\\a.mp3': 1 }, a: {} });
    t.set_song_thumb('\\MUSIC\\a.mp3', 0);
    t.set_artist_thumb('x', 0);
    assert.deepEqual(stored(storage), { s: {}, a: {} });
    t.set_song_thumb('', 1);
    t.set_artist_thumb('   ', 1);
    assert.deepEqual(stored(storage), { s: {}, a: {} }, 'empty keys change nothing');
  });

  it('a malformed or half store starts empty; a failed write keeps the change for the page', () => {
    for (const text of ['{not json', '[]', '{"s":{"\\\\a":1}}', 'null']) {
      const t = make_thumbs({ storage: memory_storage({ 'vel.rates': text }) });
      assert.equal(t.song_thumb('\\a'), 0, text);
    }
    const t = make_thumbs({ storage: memory_storage({}, { failing: true }) });
    t.set_song_thumb('/a', -1);
    assert.equal(t.song_thumb('/a'), -1);
  });

  it('listeners hear every change in order, a failing one skipped', () => {
    const t = make_thumbs({ storage: memory_storage() });
    const heard = [];
    t.on_thumbs_changed(() => heard.push('first'));
    t.on_thumbs_changed(() => { throw new Error('broken'); });
    t.on_thumbs_changed(() => heard.push('third'));
    t.set_song_thumb('/a', 1);
    t.set_artist_thumb('b', 0);
    assert.deepEqual(heard, ['first', 'third', 'first', 'third']);
  });
});

describe('rest after a play', () => {
  const HOUR = 3600;
  const at = 1_700_000_000;
  const cases = [
    // rest hours stored, rating, hours since the last play, may add
    [null, 1, 2, false],
    [null, 1, 3.01, true],
    [null, 0, 2, true],
    [null, 1, null, true],
    ['1', 0.5, 2, true],
    ['0', 1, 2, false],
    ['abc', 1, 2.9, false],
  ];
  for (const [hours, rating, since, want] of cases) {
    it(`rest ${hours ?? 'default'}, rating ${rating}, played ${since ?? 'never'} h ago: ${want}`, () => {
      const storage = memory_storage(hours === null ? {} : { 'vel.coolH': hours });
      const t = make_thumbs({ storage, now: () => at * 1000 });
      t.set_song_thumb('/s.mp3', rating);
      const last = since === null ? 0 : at - since * HOUR;
      assert.equal(t.may_add_automatically('/s.mp3', '', last), want);
    });
  }
});

describe('weighted draw', () => {
  it('20 drawn from 5 answers all 5, each once', () => {
    const t = make_thumbs({ storage: memory_storage() });
    const items = ['a', 'b', 'c', 'd', 'e'].map((p) => ({ p, a: '' }));
    const drawn = t.weighted_pick(items, 20);
    assert.equal(drawn.length, 5);
    assert.deepEqual(new Set(drawn), new Set(items));
  });

  it('walks the weights: a favourite takes twice the share of an unrated song', () => {
    const values = [0.5, 0];
    const t = make_thumbs({ storage: memory_storage(), random: () => values.shift() });
    t.set_song_thumb('up', 1);
    const items = [{ p: 'plain', a: '' }, { p: 'up', a: '' }];
    // Total 3: 1.5 is past the first item's weight 1, so the favourite; then
    // the plain song is all that is left.
    assert.deepEqual(t.weighted_pick(items, 2).map((x) => x.p), ['up', 'plain']);
  });
});
