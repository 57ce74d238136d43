import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { afterEach, describe, it } from 'node:test';

import {
  append_to_saved,
  load_into_player,
  read_for_loading,
  row_entry,
  saved_name_for,
  selected_entries,
  song_entry,
  stored_playlist_name,
} from '../../src/playlist/saved-playlists.js';
import { fake_page } from '../fakes/page.js';
import { fake_player, paths } from '../fakes/player.js';

const GONE = "that playlist isn't there any more";

let page = null;
afterEach(() => {
  page?.done();
  page = null;
});

describe('playlist names', () => {
  it('are stored as the back end stores them, by the table the store tests read too', () => {
    const table = JSON.parse(readFileSync(new URL('../../../tests/fixtures/playlist-names.json', import.meta.url), 'utf8'));
    for (const [typed, stored] of table.cases) assert.equal(stored_playlist_name(typed), stored, JSON.stringify(typed));
  });

  it('a typed name meets a saved one as it will be stored, ignoring case', () => {
    assert.equal(saved_name_for('a:b', ['A_B', 'other']), 'A_B');
    assert.equal(saved_name_for('Rock & Roll', ['Rock & Roll']), undefined, 'stored as "Rock _ Roll", another file');
    assert.equal(saved_name_for(`${'x'.repeat(70)}`, ['x'.repeat(60)]), 'x'.repeat(60));
  });
});

describe('playlist entries', () => {
  it('are named artist - title, falling back to the player\'s name and the file name; dur to the nearest second', () => {
    const cases = [
      [{ title: 'Song', artist: 'Band', duration: 179.5 }, { name: 'Band - Song', dur: 180 }],
      [{ title: 'Song', artist: '', duration: 0 }, { name: 'Song' }],
      [{ title: '', defaultName: 'track 01', duration: null }, { name: 'track 01' }],
      [{}, { name: 'x.mp3' }],
    ];
    for (const [track, want] of cases) {
      assert.deepEqual(song_entry(track, '/m/x.mp3'), { path: '/m/x.mp3', played: false, ...want });
    }
    assert.deepEqual(row_entry({ p: '/m/y.flac', a: 'Band', d: 61.4 }), { path: '/m/y.flac', name: 'Band - y', played: false, dur: 61 });
  });

  it('the selection is the highlighted songs in list order, or every song', () => {
    const p = fake_player({ songs: paths('a', 'b', 'c') });
    assert.deepEqual(selected_entries(p).map((e) => e.name), ['a', 'b', 'c']);
    p.select('c', 'a');
    assert.deepEqual(selected_entries(p).map((e) => e.name), ['a', 'c']);
  });
});

// A playlist file's text as a stand-in back end holds it.
const text = (entries) => JSON.stringify(entries);
const e = (path, extra = {}) => ({ path, name: path, played: false, ...extra });

describe('loading a saved playlist', () => {
  it('12 songs of which 2 are missing: 10 are added and the notice says so', async () => {
    const twelve = Array.from({ length: 12 }, (_, i) => e(`/m/${i}.mp3`, { dur: 100 + i }));
    page = fake_page({
      pl_load: () => text([...twelve, 'not a song', { path: '' }, { path: 7 }]),
      exists: ({ paths: ps }) => ps.map((p) => p !== '/m/3.mp3' && p !== '/m/7.mp3'),
    });
    const read = await read_for_loading('Friday');
    assert.equal(read.entries.length, 12, 'elements without a text path are ignored');
    const p = fake_player({ songs: paths('old') });
    load_into_player(p, 'Friday', read, false);
    assert.equal(p.names().length, 11);
    assert.deepEqual(p.store.getState().tracks[p.id_of('4')].duration, 104);
    assert.deepEqual(page.notice(), { text: 'Added "Friday": 10 songs - 2 not found on this computer', kind: 'warn' });

    load_into_player(p, 'Friday', read, true);
    assert.equal(p.names().length, 10);
    assert.equal(page.notice().text, 'Loaded "Friday": 10 songs - 2 not found on this computer');
  });

  it('counts every song as present when the check fails; a text that is no list is an error', async () => {
    page = fake_page({ pl_load: ({ name }) => (name === 'bad' ? '{"path":"/m/a.mp3"}' : text([e('/m/a.mp3')])) });
    assert.equal((await read_for_loading('good')).present.length, 1);
    await assert.rejects(read_for_loading('bad'), (err) => err === 'it is not a list of songs');
  });
});

describe('adding songs to a saved playlist', () => {
  // A back end holding one saved playlist text (or failing to read it).
  function with_saved(saved) {
    const writes = [];
    page = fake_page({
      pl_load: () => {
        if (saved instanceof Error) throw saved.message;
        return saved;
      },
      pl_save: ({ name, data }) => {
        writes.push({ name, data: JSON.parse(data) });
        return name;
      },
    });
    return writes;
  }

  it('5 songs with 2 already in it in another letter case: 3 are added', async () => {
    const writes = with_saved(text([e('/m/A.mp3'), e('/m/b.mp3')]));
    const five = ['/m/a.mp3', '/m/B.MP3', '/m/c.mp3', '/m/d.mp3', '/m/e.mp3'].map((p) => e(p));
    assert.equal(await append_to_saved('mix', five), true);
    assert.deepEqual(writes[0].data.map((x) => x.path), ['/m/A.mp3', '/m/b.mp3', '/m/c.mp3', '/m/d.mp3', '/m/e.mp3']);
    assert.deepEqual(page.notice(), { text: 'Added 3 songs to "mix" (2 already in it)', kind: 'ok' });
  });

  it('a file of the DJ program keeps its extra keys and the elements the player ignores', async () => {
    const theirs = [{ path: '/m/a.mp3', name: 'A', played: true, bpm: 124, key: '8A' }, 'marker', { title: 'no path' }];
    const writes = with_saved(text(theirs));
    await append_to_saved('DJ set', [e('/m/z.mp3', { dur: 200 })]);
    assert.deepEqual(writes[0].data, [...theirs, e('/m/z.mp3', { dur: 200 })]);
    assert.equal(page.notice().text, 'Added 1 song to "DJ set"');
  });

  it('a playlist that is not there is started; one that cannot be read is left alone', async () => {
    let writes = with_saved(new Error(GONE));
    await append_to_saved('new one', [e('/m/a.mp3')]);
    assert.deepEqual(writes[0], { name: 'new one', data: [e('/m/a.mp3')] });

    const failures = [
      [new Error('Permission denied (os error 13)'), "Couldn't read that playlist: Permission denied (os error 13)"],
      ['[{"path":', /^Couldn't read that playlist: /],
      ['{"path":"/m/a.mp3"}', "Couldn't read that playlist: it is not a list of songs"],
    ];
    for (const [saved, why] of failures) {
      page.done();
      writes = with_saved(saved);
      assert.equal(await append_to_saved('mix', [e('/m/b.mp3')]), false);
      assert.deepEqual(writes, [], 'nothing is written');
      assert.equal(page.notice().kind, 'err');
      if (why instanceof RegExp) assert.match(page.notice().text, why);
      else assert.equal(page.notice().text, why);
    }
  });

  it('a failed save is reported; an empty list does nothing', async () => {
    page = fake_page({ pl_load: () => '[]', pl_save: () => { throw 'type a name first'; } });
    assert.equal(await append_to_saved('???', []), false);
    assert.deepEqual(page.calls, []);
    assert.equal(await append_to_saved('   ', [e('/m/a.mp3')]), false);
    assert.deepEqual(page.notice(), { text: "Couldn't save the playlist: type a name first", kind: 'err' });
  });
});
