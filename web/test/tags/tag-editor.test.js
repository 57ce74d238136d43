import assert from 'node:assert/strict';
import { afterEach, before, describe, it } from 'node:test';

import { picture_from_paste } from '../../src/tags/pasted-picture.js';
import { DIFFERENT_PLACEHOLDER, image_query, merge_tag_answers, saved_text, sent_text, tag_change } from '../../src/tags/tag-change.js';
import { import_bundled } from '../fakes/page-bundle.js';
import { fake_page } from '../fakes/page.js';

const EMPTY = { title: '', artist: '', album: '', album_artist: '', genre: '', year: '', track: '' };
const song = (tags) => ({ ...EMPTY, path: '/m/x.mp3', art: '', art_info: '', ...tags });

describe('the fields over the songs read', () => {
  it('show what all songs share; songs that differ leave the field empty with a placeholder', () => {
    const merged = merge_tag_answers([
      song({ title: 'One', artist: 'Ann', album: 'Live', year: '2001' }),
      song({ title: 'Two', artist: 'Bob', album: 'Live' }),
    ]);
    assert.deepEqual(merged.album, { value: 'Live', placeholder: '' });
    assert.deepEqual(merged.artist, { value: '', placeholder: DIFFERENT_PLACEHOLDER });
    assert.deepEqual(merged.year, { value: '', placeholder: DIFFERENT_PLACEHOLDER }, 'a missing year differs from 2001');
    assert.deepEqual(merged.genre, { value: '', placeholder: '' }, 'empty everywhere');
  });

  it('a missing value counts as empty, and nothing read leaves every field empty without a placeholder', () => {
    assert.deepEqual(merge_tag_answers([{ artist: 'A' }, song({ artist: 'A' })]).genre, { value: '', placeholder: '' });
    assert.deepEqual(merge_tag_answers([]).artist, { value: '', placeholder: '' });
  });
});

describe('the change written', () => {
  const read = { ...EMPTY, artist: '', album: 'Live', title: 'One' };
  const cases = [
    ['untouched fields are null and nothing is written', { ...read }, 'keep', null],
    ['an emptied album is an empty text', { ...read, album: '' }, 'keep',
      { art: 'keep', title: null, artist: null, album: '', album_artist: null, genre: null, year: null, track: null }],
    ['a typed artist over songs that differed is written as typed', { ...read, artist: ' Cleo ' }, 'keep',
      { art: 'keep', title: null, artist: ' Cleo ', album: null, album_artist: null, genre: null, year: null, track: null }],
    ['a new cover alone is written with every field null', { ...read }, 'b64:iVBOR',
      { art: 'b64:iVBOR', title: null, artist: null, album: null, album_artist: null, genre: null, year: null, track: null }],
  ];
  for (const [name, typed, art, want] of cases) {
    it(name, () => assert.deepEqual(tag_change(read, typed, art), want));
  }
});

describe('the cover search', () => {
  const cases = [
    [{ artist: 'Ann', album: 'Live', title: 'One' }, 'Old', 'Ann Live album cover'],
    [{ artist: 'Ann', album: ' ', title: 'One' }, 'Old', 'Ann One album cover'],
    [{ artist: 'Ann', album: '', title: '' }, 'Old', 'Ann Old album cover'],
    [{ artist: '', album: '', title: '' }, '', 'album cover'],
  ];
  for (const [fields, as_read, want] of cases) {
    it(`${JSON.stringify(fields)} with "${as_read}" read searches "${want}"`, () => assert.equal(image_query(fields, as_read), want));
  }
});

describe('the messages', () => {
  it('count files written and quote the first failure', () => {
    assert.equal(saved_text({ written: 1, errors: [] }), 'Tags saved to 1 file');
    assert.equal(saved_text({ written: 2, errors: ['c.mp3: read-only'] }), 'Tags saved to 2 files - 1 failed: c.mp3: read-only');
    assert.equal(sent_text(1), 'Sent 1 track to Picard - check the match, then Save there');
    assert.equal(sent_text(3), 'Sent 3 tracks to Picard - check the match, then Save there');
  });
});

describe('sending to Picard', () => {
  let editor;
  let page = null;
  before(async () => {
    editor = await import_bundled('src/tags/tag-editor.js');
  });
  afterEach(() => {
    page?.done();
    page = null;
  });

  // `opens` are picard_open's answers in turn (a text is a failure), `located` picard_locate's.
  function picard(opens, located) {
    const answers = [...opens];
    page?.done();
    page = fake_page({
      picard_open: () => {
        const next = answers.shift();
        if (typeof next === 'string') throw next;
        return next;
      },
      picard_locate: () => {
        if (located instanceof Error) throw located.message;
        return located;
      },
    });
    return page;
  }

  // The user's answers to "Picard is missing - locate it?", in turn.
  const answering = (...answers) => {
    const asked = [];
    const ask = async () => {
      asked.push(true);
      return answers.shift();
    };
    return { ask, asked };
  };

  it('not found: says so, asks where Picard is once, then sends again', async () => {
    const p = picard(['PICARD_NOT_FOUND', 2], '/opt/picard');
    const user = answering(true);
    assert.equal(await editor.send_to_picard(['/a.mp3', '/b.mp3'], { ask: user.ask }), 2);
    assert.equal(user.asked.length, 1);
    assert.deepEqual(p.calls.map((c) => c.cmd), ['picard_open', 'picard_locate', 'picard_open']);
    assert.deepEqual(p.sent('picard_open')[1], { paths: ['/a.mp3', '/b.mp3'] });
  });

  it('declining to locate it, or cancelling the file chooser, sends nothing and answers 0', async () => {
    let p = picard(['PICARD_NOT_FOUND'], '/opt/picard');
    assert.equal(await editor.send_to_picard(['/a.mp3'], answering(false)), 0);
    assert.deepEqual(p.calls.map((c) => c.cmd), ['picard_open'], 'no file chooser without a yes');
    p = picard(['PICARD_NOT_FOUND'], '');
    assert.equal(await editor.send_to_picard(['/a.mp3'], answering(true)), 0);
    assert.equal(p.sent('picard_open').length, 1);
  });

  it('other failures are passed on, the question and the second try included', async () => {
    const yes = { ask: async () => true };
    picard(['no files to send'], '/opt/picard');
    await assert.rejects(editor.send_to_picard(['/a.mp3'], yes), /^no files to send$/);
    picard(['PICARD_NOT_FOUND'], new Error('that file does not exist'));
    await assert.rejects(editor.send_to_picard(['/a.mp3'], yes), /^that file does not exist$/);
    picard(['PICARD_NOT_FOUND', 'PICARD_NOT_FOUND'], '/opt/picard');
    await assert.rejects(editor.send_to_picard(['/a.mp3'], yes), /^PICARD_NOT_FOUND$/);
  });
});

describe('a pasted picture', () => {
  const item = (type) => ({ type, getAsFile: () => (type.startsWith('image/') ? { picture: type } : null) });
  const paste = (items) => {
    const event = { clipboardData: { items }, stopped: false };
    event.preventDefault = () => { event.stopped = true; };
    event.stopImmediatePropagation = () => {};
    return event;
  };
  const clipboard = (types, log = []) => ({
    read: async () => {
      log.push('read');
      return [{ types, getType: async (t) => ({ blob: t }) }];
    },
  });

  it('comes from the paste\'s first picture item, which stops the page\'s own handling', async () => {
    const log = [];
    const event = paste([item('text/html'), item('image/jpeg'), item('image/png')]);
    assert.deepEqual(await picture_from_paste(event, clipboard(['image/png'], log)), { picture: 'image/jpeg' });
    assert.equal(event.stopped, true);
    assert.deepEqual(log, [], 'the clipboard is not read');
  });

  it('comes from the clipboard when the paste carries no items (a picture copied in another program)', async () => {
    const event = paste([]);
    assert.deepEqual(await picture_from_paste(event, clipboard(['text/plain', 'image/png'])), { blob: 'image/png' });
    assert.equal(event.stopped, false);
  });

  it('is none for pasted text, which passes through, and for a clipboard without pictures or refusing', async () => {
    const log = [];
    const text = paste([item('text/plain')]);
    assert.equal(await picture_from_paste(text, clipboard(['image/png'], log)), null);
    assert.equal(text.stopped, false);
    assert.deepEqual(log, []);
    assert.equal(await picture_from_paste(paste([]), clipboard(['text/plain'])), null);
    assert.equal(await picture_from_paste(paste([]), { read: async () => { throw new Error('NotAllowedError'); } }), null);
  });
});
