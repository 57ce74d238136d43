import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

// The page's ratings store reads local storage at its first use.
const items = new Map();
globalThis.localStorage = { getItem: (k) => items.get(k) ?? null, setItem: (k, v) => items.set(k, String(v)) };

const { endless_seed_sets, keep_going_add, like_this, random_label, random_n } = await import('../../src/library/library-picks.js');
const { make_endless_tick } = await import('../../src/library/endless.js');
const { song_url } = await import('../../src/back-end/bridge.js');
const { build_views, refilter } = await import('../../src/library/library-views.js');
const { row_search_text } = await import('../../src/library/smart-views.js');
const { sim_track } = await import('../../src/library/similarity.js');
const { set_artist_thumb, set_song_thumb, thumb_rating } = await import('../../src/library/thumbs.js');

const NOW = Date.now() / 1000;
const row = (p, a, t, g, b = 120, k = '8A', y = 1985) => ({ p, a, t, g, b, k, y, al: '', d: 200, ad: 0 });
const ROCK = Array.from({ length: 12 }, (_, i) => row(`/m/rock${i}.flac`, `Band ${i}`, `Rock ${i}`, 'Rock', 119 + (i % 3)));

// A browser as the picks see it, with a host that records what it is told.
function fake_lib(tracks, { playlist = [], plays = new Map(), hours = 12, view = tracks } = {}) {
  const told = { enqueued: [], status: [] };
  const pool = tracks.map(sim_track);
  const lib = {
    listing: { tracks }, plays, rnd_n: 20, view,
    sim_pool: () => pool,
    host: {
      playlist_paths: () => playlist,
      rnd_hours: () => hours,
      enqueue: (rows, play) => told.enqueued.push([rows.map((r) => r.p), play]),
      status: (text) => told.status.push(text),
    },
  };
  return { lib, told };
}

describe('Like this', () => {
  it('adds the seeds not yet in the playlist first, then the picks, and says what it did', () => {
    const cases = [
      ['a seed not in the playlist', [], '"Rock 0" + ', true],
      ['a seed in the playlist', ['/M/ROCK0.FLAC'], '', false],
    ];
    for (const [name, playlist, lead, starts] of cases) {
      const { lib, told } = fake_lib(ROCK, { playlist });
      const n = like_this(lib, [ROCK[0]], 5);
      const [[paths, play]] = told.enqueued;
      assert.equal(n, 5, name);
      assert.equal(paths.length, lead ? 6 : 5, name);
      assert.equal(paths[0] === '/m/rock0.flac', !!lead, name);
      assert.equal(play, starts, `${name}: playback starts only on an empty playlist`);
      assert.equal(told.status.at(-1), `Added ${lead}5 like "Rock 0" (Rock · ~119 BPM · 8A · 1980s)`, name);
    }
  });

  it('caps the seeds added at 20 and says when fewer than asked fit', () => {
    const seeds = Array.from({ length: 25 }, (_, i) => row(`/m/seed${i}.flac`, `S${i}`, `Seed ${i}`, 'Rock'));
    const { lib, told } = fake_lib([...seeds, ...ROCK]);
    assert.equal(like_this(lib, seeds, 50), 12);
    const [[paths]] = told.enqueued;
    assert.deepEqual(paths.slice(0, 20), seeds.slice(0, 20).map((s) => s.p));
    assert.equal(paths.length, 32);
    assert.equal(told.status[0], "Added 25 songs + 12 like 25 songs (Rock · ~120 BPM · 8A · 1980s) - that's all that fit");
  });

  it('never adds songs in the playlist, played within the skip time or thumbed down', () => {
    const plays = new Map([['/m/rock1.flac', { n: 1, last: NOW - 3600 }], ['/m/rock2.flac', { n: 1, last: NOW - 13 * 3600 }]]);
    set_song_thumb('/m/rock3.flac', -1);
    set_artist_thumb('Band 4', -1);
    const { lib, told } = fake_lib(ROCK, { playlist: ['/m/rock0.flac', '/M/Rock5.flac'], plays });
    like_this(lib, [ROCK[0]], 20);
    const added = told.enqueued[0][0];
    for (const gone of ['/m/rock1.flac', '/m/rock3.flac', '/m/rock4.flac', '/m/rock5.flac']) assert.ok(!added.includes(gone), gone);
    assert.ok(added.includes('/m/rock2.flac'), 'played before the skip time began');
    const any = fake_lib(ROCK, { playlist: ['/m/rock0.flac'], plays, hours: 0 });
    like_this(any.lib, [ROCK[0]], 20);
    assert.ok(any.told.enqueued[0][0].includes('/m/rock1.flac'), 'no skip time');
    set_song_thumb('/m/rock3.flac', 0);
    set_artist_thumb('Band 4', 0);
  });

  it('says why nothing was added: no fit, a seed without tags, nothing left to add, or no listing', () => {
    const jazz = row('/m/jazz.flac', 'J', '', 'Jazz', 60, '1B', 1950);
    const bare = row('/m/bare.flac', 'B', 'Bare', '', 0, '', 0);
    const { lib, told } = fake_lib([jazz, bare, ...ROCK]);
    assert.equal(like_this(lib, [jazz], 10), 0);
    assert.deepEqual(told.enqueued, [[['/m/jazz.flac'], true]], 'the seed still goes in');
    assert.equal(told.status[0], 'Nothing in the library fits "jazz.flac" closely enough');
    like_this(lib, [bare], 10);
    assert.equal(told.status.at(-1), 'Nothing in the library fits "Bare" closely enough - it needs a genre or BPM tag to compare');

    const all = [jazz, ...ROCK];
    const full = fake_lib(all, { playlist: all.map((r) => r.p.toUpperCase()) });
    assert.equal(like_this(full.lib, [ROCK[0]], 10), 0);
    assert.equal(full.told.status[0], 'Nothing to add - every song in the library is already in the playlist');
    const plays = new Map(ROCK.map((r) => [r.p, { n: 1, last: NOW - 60 }]));
    const played = fake_lib(all, { playlist: [jazz.p], plays });
    like_this(played.lib, [ROCK[0]], 10);
    assert.equal(played.told.status[0], 'Nothing to add - the songs not in the playlist were played in the last 12h or kept out by their thumbs');

    lib.listing = null;
    assert.equal(like_this(lib, [jazz], 10), 0);
    assert.equal(told.status.at(-1), 'Library is still loading');
  });
});

describe('Endless add', () => {
  it('tries the last eight, the last two, then single songs from the second-to-last back and the last at the end', () => {
    const songs = Array.from({ length: 9 }, (_, i) => row(`/m/e${i}.flac`, `E${i}`, `T${i}`, 'Rock'));
    const names = (sets) => sets.map((set) => set.map((r) => r.t).join(' '));
    // The last song stands twice at the end: it is tried alone only once.
    assert.deepEqual(names(endless_seed_sets([...songs, songs[8]])),
      ['T2 T3 T4 T5 T6 T7 T8 T8', 'T8 T8', 'T8', 'T7', 'T6', 'T5', 'T4', 'T3', 'T2']);
    assert.deepEqual(names(endless_seed_sets(songs.slice(0, 8))),
      ['T0 T1 T2 T3 T4 T5 T6 T7', 'T6 T7', 'T6', 'T5', 'T4', 'T3', 'T2', 'T1', 'T0', 'T7']);
    assert.deepEqual(names(endless_seed_sets(songs.slice(0, 1))), ['T0']);
  });

  it('says once why nothing was added, with the real reason', () => {
    const songs = Array.from({ length: 9 }, (_, i) => row(`/m/e${i}.flac`, `E${i}`, `T${i}`, 'Rock'));
    const paths = songs.map((s) => s.p);
    const full = fake_lib(songs, { playlist: paths });
    assert.equal(keep_going_add(full.lib, paths), 0);
    assert.deepEqual(full.told.status, ['Endless: nothing more to add - every song in the library is already in the playlist']);
    const jazz = row('/m/jazz.flac', 'J', 'Jazz', 'Jazz', 60, '1B', 1950);
    const apart = fake_lib([jazz, ...ROCK], { playlist: [jazz.p] });
    assert.equal(keep_going_add(apart.lib, [jazz.p]), 0);
    assert.deepEqual(apart.told.status, ['Endless: nothing more in the library fits "Jazz" closely enough']);
  });

  it('stops at the first try that adds, adds no seeds and starts nothing', () => {
    const { lib, told } = fake_lib(ROCK, { playlist: ['/m/rock0.flac', '/m/rock1.flac', '/m/rock2.flac'] });
    assert.equal(keep_going_add(lib, ['/m/ROCK0.flac', '/m/nowhere.flac', '/m/rock1.flac', '/m/rock2.flac']), 9);
    assert.equal(told.enqueued.length, 1);
    assert.equal(told.enqueued[0][1], false);
    assert.match(told.status[0], /^Endless: added 9 like 3 songs \(Rock/);
    const lost = fake_lib(ROCK);
    keep_going_add(lost.lib, ['/elsewhere.flac']);
    assert.match(lost.told.status[0], /^Endless: the playlist's songs aren't in the library/);
  });

  it('ticks only while playing with at most two songs after the current one, 30 s apart', () => {
    let now = 0;
    const added = [];
    const tick = make_endless_tick(() => now);
    const state = {
      playlist: { trackOrder: [1, 2, 3, 4, 5], currentTrack: 2 },
      tracks: Object.fromEntries([1, 2, 3, 4, 5].map((id) => [id, { url: song_url(`/m/s${id}.flac`) }])),
      media: { status: 'PLAYING' },
    };
    const page = { library: { keep_going: true, keep_going_add: (paths) => added.push(paths) }, webamp: { store: { getState: () => state } } };
    const after = (ms, change = () => {}) => {
      now += ms;
      change();
      tick(page);
      return added.length;
    };
    assert.equal(after(4000), 0, 'three songs follow the playing one');
    assert.equal(after(4000, () => { state.playlist.currentTrack = 3; }), 1, 'two follow');
    assert.deepEqual(added[0], ['/m/s1.flac', '/m/s2.flac', '/m/s3.flac', '/m/s4.flac', '/m/s5.flac']);
    assert.equal(after(26000), 1, 'not again within 30 s');
    assert.equal(after(4000), 2, 'again after 30 s');
    assert.equal(after(30000, () => { state.media.status = 'PAUSED'; }), 2, 'paused');
    assert.equal(after(0, () => { state.media.status = 'PLAYING'; state.playlist.currentTrack = null; }), 2, 'no current song');
    // The playing song taken out of the list, the last one after it.
    assert.equal(after(0, () => { state.playlist = { trackOrder: [1, 2, 3, 4], currentTrack: 5, gonePos: 4 }; }), 3);
    assert.equal(after(30000, () => { page.library.keep_going = false; }), 3, 'Endless off');
    assert.equal(after(0, () => { page.library = null; }), 3, 'no library');
  });
});

describe('Random', () => {
  it('adds from the view as shown: Thumbs up, searched, not in the playlist, not resting', () => {
    const songs = [
      row('/m/beat1.flac', 'Beat One', 'A', 'Pop'), row('/m/beat2.flac', 'Beat Two', 'B', 'Pop'),
      row('/m/beat3.flac', 'Beat Three', 'C', 'Pop'), row('/m/beat4.flac', 'Beat Four', 'D', 'Pop'),
      row('/m/other.flac', 'Other', 'E', 'Pop'), row('/m/plain.flac', 'Beat Plain', 'F', 'Pop'),
    ];
    for (const s of songs.slice(0, 5)) set_song_thumb(s.p, 1);
    const plays = new Map([['/m/beat3.flac', { n: 1, last: NOW - 3600 }]]);
    const nodes = build_views({ rows: songs, listing: { tracks: songs }, plays, now: NOW, rating: thumb_rating });
    const node = nodes.find((n) => n.id === 't:up');
    const { rows: view } = refilter({ node, rows: songs, search: 'beat', text_of: row_search_text, column: { key: 'a', desc: false, user: false }, plays });
    const { lib, told } = fake_lib(songs, { playlist: ['/m/beat2.flac'], plays, hours: 0, view });
    const label = random_label(node.label, false, 'beat');
    assert.equal(random_n(lib, 10, label), 2);
    assert.deepEqual(told.enqueued[0][0].sort(), ['/m/beat1.flac', '/m/beat4.flac']);
    assert.equal(told.status[0], 'Added 2 random songs from Thumbs up matching "beat" (that\'s all that were left)');
    lib.host.playlist_paths = () => ['/m/beat1.flac', '/m/beat2.flac', '/m/beat4.flac'];
    assert.equal(random_n(lib, 10, label), 0);
    assert.equal(told.status[1], 'No songs left to pick from Thumbs up matching "beat" - try a shorter skip time');
    for (const s of songs) set_song_thumb(s.p, 0);
    assert.equal(random_label('All Tracks', true, '  '), '');
  });
});
