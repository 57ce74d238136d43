import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, it } from 'node:test';

import { can_advance, current_index, link_library, next_track_id, play_next_queue, played_ids, title_lookup } from '../../src/playlist/playlist.js';
import { auto_select, pick_folder_songs, play_next, song_from_path } from '../../src/playlist/playlist-adding.js';
import { highlight, keep_only_highlighted, move_selected, remove_doubles, remove_missing, remove_selected, shuffle_rest, sort_playlist, take_out } from '../../src/playlist/playlist-editing.js';
import { refresh_tags, sync_titles } from '../../src/playlist/playlist-tags.js';
import { fake_page } from '../fakes/page.js';
import { fake_player, paths } from '../fakes/player.js';

const FIVE = paths('s1', 's2', 's3', 's4', 's5');

let page;
beforeEach(() => {
  page = fake_page();
  played_ids.clear();
  play_next_queue.length = 0;
});
afterEach(() => page.done());

// A player of five songs with `current` playing, after taking out `removals`
// (each a list of names, one removal after another).
function after_removals({ current = 2, removals = [], repeat = false, status = 'PLAYING' }) {
  const p = fake_player({ songs: FIVE, current, repeat, status });
  for (const names of removals) p.store.dispatch({ type: 'REMOVE_TRACKS', ids: names.map(p.id_of) });
  p.actions.length = 0;
  return p;
}

const name_at = (p, step) => p.name_of(next_track_id(p.store.getState(), step));

describe('taking out the playing song', () => {
  const cases = [
    // name, current, removals, remaining, after gone, next, previous
    ['the third of five', 2, [['s3']], ['s1', 's2', 's4', 's5'], 's4', 's4', 's2'],
    ['then the song that took its place', 2, [['s3'], ['s4']], ['s1', 's2', 's5'], 's5', 's5', 's2'],
    ['together with the song after it', 2, [['s3', 's4']], ['s1', 's2', 's5'], 's5', 's5', 's2'],
    ['with a song before it', 2, [['s2', 's3']], ['s1', 's4', 's5'], 's4', 's4', 's1'],
    ['when it was first', 0, [['s1']], ['s2', 's3', 's4', 's5'], 's2', 's2', null],
    ['when it was last', 4, [['s5']], ['s1', 's2', 's3', 's4'], null, null, 's4'],
    ['a song other than the one that took its place', 2, [['s3'], ['s1']], ['s2', 's4', 's5'], 's4', 's4', 's2'],
  ];
  for (const [name, current, removals, remaining, after, next, previous] of cases) {
    it(`${name}: it stays current and next and previous go on from its place`, () => {
      const p = after_removals({ current, removals });
      const { playlist } = p.store.getState();
      assert.deepEqual(p.names(), remaining);
      assert.equal(playlist.currentTrack, p.id_of(`s${current + 1}`), 'still the current song');
      assert.equal(p.name_of(playlist.afterGone), after);
      assert.equal(name_at(p, 1), next);
      assert.equal(name_at(p, -1), previous);
    });
  }

  it('with repeat on, the end of the list goes round to the first song, previous from the first to the last', () => {
    assert.equal(name_at(after_removals({ current: 4, removals: [['s5']], repeat: true }), 1), 's1');
    assert.equal(name_at(after_removals({ current: 0, removals: [['s1']], repeat: true }), -1), 's5');
  });

  it('highlighted songs that stay keep their highlight; clearing keeps the playing song unless told', () => {
    const p = after_removals({ current: 2 });
    p.select('s2', 's3', 's4');
    p.store.dispatch({ type: 'REMOVE_TRACKS', ids: [p.id_of('s3')] });
    assert.deepEqual(p.store.getState().playlist.selectedTracks.map(p.name_of), ['s2', 's4']);

    p.store.dispatch({ type: 'REMOVE_ALL_TRACKS' });
    let { playlist } = p.store.getState();
    assert.deepEqual([playlist.trackOrder, playlist.selectedTracks, playlist.afterGone, playlist.gonePos], [[], [], null, 0]);
    assert.equal(p.name_of(playlist.currentTrack), 's3');
    p.store.dispatch({ type: 'REMOVE_ALL_TRACKS', clear: true });
    ({ playlist } = p.store.getState());
    assert.equal(playlist.currentTrack, null);
  });

  it('a song inserted at its place plays next; one inserted before it keeps the place', () => {
    const p = after_removals({ current: 4, removals: [['s5']] });
    play_next(p, [song_from_path('/m/x.mp3')]);
    assert.deepEqual(p.names(), ['s1', 's2', 's3', 's4', 'x']);
    assert.equal(name_at(p, 1), 'x');

    const q = after_removals({ current: 4, removals: [['s5']] });
    q.store.dispatch({ type: 'ADD_TRACK_FROM_URL', id: 999, url: '/y', defaultName: 'y', atIndex: 0 });
    assert.equal(name_at(q, 1), null, 'still after the last song');
    assert.equal(name_at(q, -1), 's4');
  });
});

describe('the next-song step of a song in the list', () => {
  const cases = [
    // current index, repeat, step, target
    [0, false, 1, 's2'],
    [4, false, 1, null],
    [4, true, 1, 's1'],
    [0, false, -1, null],
    [0, true, -1, 's5'],
    [-1, false, 1, 's1'],
  ];
  for (const [current, repeat, step, target] of cases) {
    it(`from ${current} with repeat ${repeat ? 'on' : 'off'}, step ${step}: ${target}`, () => {
      const p = fake_player({ songs: FIVE, current, repeat, status: 'PLAYING' });
      assert.equal(name_at(p, step), target);
    });
  }

  it('can_advance holds exactly when the next step has a song to go to', () => {
    const states = [
      fake_player({ songs: FIVE, current: 3 }),
      fake_player({ songs: FIVE, current: 4 }),
      fake_player({ songs: FIVE, current: 4, repeat: true }),
      fake_player({ songs: FIVE, current: 4, shuffle: true }),
      fake_player({ songs: [] }),
      fake_player({ songs: [], shuffle: true }),
      after_removals({ current: 4, removals: [['s5']] }),
      after_removals({ current: 2, removals: [['s3']] }),
      after_removals({ current: 4, removals: [['s5']], repeat: true }),
    ].map((p) => p.store.getState());
    for (const s of states) assert.equal(can_advance(s), next_track_id(s, 1) !== null, JSON.stringify(s.playlist));
  });
});

describe('automatic selection', () => {
  function run(p) {
    auto_select(p);
    auto_select(p);  // a second change in the same burst schedules nothing more
    page.next_turn();
    return p.actions;
  }

  it('a stopped player with songs and no current song loads the first without playing', () => {
    const p = fake_player({ songs: FIVE });
    assert.deepEqual(run(p), [{ type: 'BUFFER_TRACK', id: p.id_of('s1') }]);
  });

  it('at the end of a song that left the list, the song at its place is loaded', () => {
    const p = after_removals({ current: 4, removals: [['s5']] });
    p.step(1);
    assert.equal(p.store.getState().media.status, 'ENDED');
    p.actions.length = 0;
    assert.deepEqual(run(p), [{ type: 'BUFFER_TRACK', id: p.id_of('s4') }]);
  });

  it('a list cleared while playing loses the finished song', () => {
    const p = after_removals({ current: 2 });
    p.store.dispatch({ type: 'REMOVE_ALL_TRACKS' });
    p.step(1);
    p.actions.length = 0;
    assert.deepEqual(run(p), [{ type: 'REMOVE_ALL_TRACKS', clear: true }]);
    assert.equal(p.store.getState().playlist.currentTrack, null);
  });

  it('does nothing while the song that left the list plays, or while the current song is in the list', () => {
    assert.deepEqual(run(after_removals({ current: 2, removals: [['s3']] })), []);
    assert.deepEqual(run(fake_player({ songs: FIVE, current: 1 })), []);
    assert.deepEqual(run(fake_player({ songs: [] })), []);
  });

  it('tests again when its turn comes: a song played meanwhile is left alone', () => {
    const p = fake_player({ songs: FIVE });
    auto_select(p);
    p.store.dispatch({ type: 'PLAY_TRACK', id: p.id_of('s3') });
    page.next_turn();
    assert.deepEqual(p.actions.map((a) => a.type), ['PLAY_TRACK']);
  });
});

describe('play next', () => {
  const ten = paths(...Array.from({ length: 10 }, (_, i) => `s${i + 1}`));

  it('twice while the third of ten plays: the second batch goes behind the first', () => {
    const p = fake_player({ songs: ten, current: 2, status: 'PLAYING' });
    play_next(p, paths('a', 'b').map((x) => song_from_path(x)));
    assert.equal(page.status(), '2 tracks play next');
    play_next(p, [song_from_path('/m/c.mp3', { t: 'Cee' })]);
    assert.equal(page.status(), 'Plays next: Cee');
    assert.deepEqual(p.names().slice(0, 7), ['s1', 's2', 's3', 'a', 'b', 'c', 's4']);
    assert.equal(p.store.getState().tracks[p.id_of('c')].title, 'Cee');
    assert.ok(p.id_of('a') >= 1e9, 'inserted songs get ids of their own');

    // Once the queue was passed, the next batch goes right after the current song again.
    p.store.dispatch({ type: 'PLAY_TRACK', id: p.id_of('s4') });
    play_next(p, [song_from_path('/m/d.mp3')]);
    assert.deepEqual(p.names().slice(6, 8), ['s4', 'd']);
  });

  it('without a current song appends and plays the first; a stopped player plays it too', () => {
    const p = fake_player({ songs: paths('s1', 's2') });
    play_next(p, paths('a', 'b').map((x) => song_from_path(x)));
    assert.deepEqual(p.names(), ['s1', 's2', 'a', 'b']);
    assert.equal(p.name_of(p.store.getState().playlist.currentTrack), 'a');
    assert.equal(page.status(), 'Playing 2 tracks');

    const q = fake_player({ songs: paths('s1', 's2'), current: 0 });
    play_next(q, [song_from_path('/m/a.mp3')]);
    assert.deepEqual([q.names(), q.name_of(q.store.getState().playlist.currentTrack)], [['s1', 'a', 's2'], 'a']);
    assert.equal(page.status(), 'Playing');
  });

  it('a song that left the list but still plays is not cut short', () => {
    const p = after_removals({ current: 0, removals: [['s1']] });
    assert.equal(current_index(p.store.getState().playlist), -1);
    play_next(p, [song_from_path('/m/a.mp3')]);
    assert.equal(p.name_of(p.store.getState().playlist.currentTrack), 's1');
    assert.equal(name_at(p, 1), 'a');
  });
});

describe('editing the list', () => {
  it('shuffles only the songs still to come that have not played, and turns shuffle mode off', () => {
    const p = fake_player({ songs: paths('a', 'b', 'c', 'd', 'e', 'f'), current: 1, status: 'PLAYING', shuffle: true });
    played_ids.add(p.id_of('e'));
    play_next_queue.push(p.id_of('c'));
    const rolls = [0.9, 0.1];  // 3 songs: swap the last with itself, then the second with the first
    shuffle_rest(p, () => rolls.shift());
    assert.deepEqual(p.names(), ['a', 'b', 'd', 'c', 'e', 'f']);
    assert.equal(p.store.getState().media.shuffle, false);
    assert.deepEqual(play_next_queue, []);
    assert.equal(page.status(), 'Shuffled the 3 songs still to come');

    const q = fake_player({ songs: paths('a', 'b', 'c'), current: 1 });
    shuffle_rest(q);
    assert.equal(page.status(), 'Nothing left to shuffle');
    assert.deepEqual(q.names(), ['a', 'b', 'c']);
  });

  it('shuffling keeps the place of a song that left the list', () => {
    const p = after_removals({ current: 2, removals: [['s3']] });
    shuffle_rest(p, () => 0);
    assert.deepEqual(p.names(), ['s1', 's2', 's5', 's4']);
    assert.equal(name_at(p, 1), 's5');
  });

  it('taking out doubles keeps the playing copy and the first of the others', () => {
    const p = fake_player({ songs: ['/m/A.mp3', '/m/b.mp3', '/m/a.mp3', '/m/b.mp3', '/m/c.mp3'], current: 2, status: 'PLAYING' });
    const [, first_b, playing] = p.ids();
    remove_doubles(p);
    assert.deepEqual(p.names(), ['b', 'a', 'c']);
    assert.deepEqual(p.ids().slice(0, 2), [first_b, playing]);
    assert.deepEqual(page.notice(), { text: 'Took out 2 songs (songs that were in twice)', kind: 'ok' });
  });

  it('takes out the songs whose files are missing, or says why it could not check', async () => {
    page.done();
    page = fake_page({ exists: ({ paths: ps }) => ps.map((x) => !x.endsWith('/s2.mp3')) });
    const p = fake_player({ songs: FIVE });
    await remove_missing(p);
    assert.deepEqual(p.names(), ['s1', 's3', 's4', 's5']);
    assert.deepEqual(page.notice(), { text: 'Took out 1 song (files not found)', kind: 'ok' });
    page.done();
    page = fake_page();
    await remove_missing(p);
    assert.deepEqual(page.notice(), { text: "Couldn't check the files: exists is not available yet", kind: 'err' });
  });

  it("takes a picked folder's songs, and says so when the walk's limit cut them short", async () => {
    page.done();
    page = fake_page({ pick_folder: () => ['/m/a.mp3', '/m/b.mp3'] });
    assert.deepEqual(await pick_folder_songs(), ['/m/a.mp3', '/m/b.mp3']);
    assert.equal(page.notice(), null);
    page.done();
    page = fake_page({ pick_folder: () => ['/m/a.mp3', { cut_at: 1 }] });
    assert.deepEqual(await pick_folder_songs(), ['/m/a.mp3']);
    assert.deepEqual(page.notice(), { text: 'Took only the first 1 songs - the folders hold more', kind: 'warn' });
  });

  it('sorts by artist with the songs without one last, and numbers by their value', () => {
    const p = fake_player({
      songs: [
        { p: '/m/1.mp3', t: 'Track 10', a: 'Beta' },
        { p: '/m/2.mp3', t: 'Track 2', a: '' },
        { p: '/m/3.mp3', t: 'Track 2', a: 'beta' },
        { p: '/m/4.mp3', t: 'Zed', a: 'Álpha' },
        { p: '/m/5.mp3', t: 'Track 1', a: '' },
      ],
    });
    sort_playlist(p, 'artist');
    assert.deepEqual(p.names(), ['4', '3', '1', '5', '2']);
    assert.deepEqual(page.notice(), { text: 'Playlist sorted by artist', kind: 'ok' });
    sort_playlist(p, 'title');
    assert.deepEqual(p.names(), ['5', '3', '2', '1', '4']);
    sort_playlist(p, 'file');
    assert.deepEqual(p.names(), ['1', '2', '3', '4', '5']);
  });

  it('notices name the count of songs', () => {
    const p = after_removals({ current: 2 });
    p.select('s3');
    remove_selected(p);
    assert.deepEqual(page.notice(), { text: 'Removed 1 song from the playlist - the one playing finishes first', kind: 'ok' });
    p.select('s1', 's2');
    remove_selected(p);
    assert.equal(page.notice().text, 'Removed 2 songs from the playlist - the one playing finishes first');

    const q = fake_player({ songs: FIVE, current: 0 });
    take_out(q, [], 'files not found');
    assert.deepEqual(page.notice(), { text: 'Nothing to take out - files not found', kind: 'warn' });
    keep_only_highlighted(q);
    assert.deepEqual(page.notice(), { text: 'Highlight the songs to keep first', kind: 'warn' });
    q.select('s2');
    keep_only_highlighted(q);
    assert.deepEqual(page.notice(), { text: 'Took out 4 songs (kept only the highlighted songs)', kind: 'ok' });
    highlight(q, 'SELECT_ZERO');
    assert.equal(page.notice().text, 'Nothing highlighted');
    highlight(q, 'SELECT_ALL');
    assert.equal(page.notice().text, '1 song highlighted');
  });

  it('moves the highlighted songs and says how many', () => {
    const p = fake_player({ songs: FIVE, current: 1, status: 'PLAYING' });
    p.select('s4', 's5');
    move_selected(p, 'next');
    assert.deepEqual(p.names(), ['s1', 's2', 's4', 's5', 's3']);
    assert.equal(page.status(), '2 tracks moved');
    move_selected(p, 'top');
    assert.deepEqual(p.names(), ['s4', 's5', 's1', 's2', 's3']);
    move_selected(p, 'up');
    assert.deepEqual(p.names(), ['s4', 's5', 's1', 's2', 's3'], 'the first is first already');
    p.select('s1');
    move_selected(p, 'down');
    assert.deepEqual(p.names(), ['s4', 's5', 's2', 's1', 's3']);
    assert.equal(page.status(), '1 track moved');
    move_selected(p, 'bottom');
    assert.deepEqual(p.names(), ['s4', 's5', 's2', 's3', 's1']);

    // Right after the place of a song that left the list: they play next.
    const q = after_removals({ current: 2, removals: [['s3']] });
    q.select('s1');
    move_selected(q, 'next');
    assert.deepEqual(q.names(), ['s2', 's1', 's4', 's5']);
    assert.equal(name_at(q, 1), 's1');
  });
});

describe('titles and tags', () => {
  it('the library\'s titles reach the songs it knows; re-read tags reach the library and every copy', async () => {
    const p = fake_player({ songs: ['/m/a.mp3', { p: '/m/b.mp3', t: 'Old' }, '/m/c.mp3', '/m/B.mp3'] });
    title_lookup.set('/m/a.mp3', { p: '/m/a.mp3', t: 'Alpha', a: 'Band', al: 'LP' });
    title_lookup.set('/m/b.mp3', { p: '/m/b.mp3', t: '', a: '', al: '' });
    const [a, b, c, big_b] = p.ids();
    // A format read from the file stays; none is made up for the others.
    p.store.dispatch({ type: 'SET_MEDIA_TAGS', id: b, title: 'Old', bitrate: 96000 });
    sync_titles(p);
    const tags = (id) => {
      const t = p.store.getState().tracks[id];
      return [t.title, t.artist, t.album, t.kbps];
    };
    assert.deepEqual([tags(a), tags(b), tags(c)], [['Alpha', 'Band', 'LP', undefined], ['b', '', '', '96'], [undefined, undefined, undefined, undefined]]);

    page.done();
    page = fake_page({
      tag_read: ({ path }) => {
        if (path === '/m/c.mp3') throw 'file not found';
        return { path, title: '', artist: 'New', album: 'Two', genre: 'Pop' };
      },
    });
    const patched = [];
    link_library(() => ({ patch_rows: (answers) => patched.push(...answers.map((x) => x.path)) }));
    await refresh_tags(p, ['/m/b.mp3', '/m/c.mp3']);
    link_library(() => null);
    assert.deepEqual(patched, ['/m/b.mp3']);
    assert.deepEqual(title_lookup.get('/m/b.mp3'), { p: '/m/b.mp3', t: '', a: 'New', al: 'Two', g: 'Pop' });
    assert.deepEqual([tags(b), tags(big_b), tags(c)[0]], [['b', 'New', 'Two', '96'], ['B', 'New', 'Two', undefined], undefined]);
    title_lookup.clear();
  });
});
