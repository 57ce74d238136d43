import assert from 'node:assert/strict';
import { afterEach, before, describe, it, mock } from 'node:test';

import { import_bundled } from '../fakes/page-bundle.js';
import { fake_page } from '../fakes/page.js';

let messages;
before(async () => {
  messages = await import_bundled('src/top-bar/messages.js');
});

let page = null;
afterEach(() => {
  // Lets every timer run out, so no answer counts as fresh in the next test.
  mock.timers.tick(60_000);
  page.done();
});

const NEWS = 'The visual presets cannot draw just now';

describe('a notice the user did not ask for', () => {
  it('shows at once on a quiet page', () => {
    page = fake_page();
    messages.show_notice_aside(NEWS);
    assert.deepEqual(page.notice(), { text: NEWS, kind: 'warn' });
    assert.equal(page.status(), NEWS);
  });

  it('waits while the answer to a click shows, then takes its turn', () => {
    page = fake_page();
    messages.show_notice('Thumbs up: Band - Song 2 - comes up more often');
    messages.show_notice_aside(NEWS);
    mock.timers.tick(2400);
    assert.equal(page.notice().text, 'Thumbs up: Band - Song 2 - comes up more often');
    mock.timers.tick(100);
    assert.deepEqual(page.notice(), { text: NEWS, kind: 'warn' });
  });

  it('waits while the status line has just answered, and a newer one replaces one still waiting', () => {
    page = fake_page();
    messages.show_status('Shuffled the 7 songs still to come');
    messages.show_notice_aside('older news');
    mock.timers.tick(1000);
    messages.show_notice_aside(NEWS);
    assert.equal(page.status(), 'Shuffled the 7 songs still to come');
    assert.equal(page.notice(), null);
    mock.timers.tick(1500);
    assert.equal(page.notice().text, NEWS);
  });

  it('is dropped when what it tells is over before its turn', () => {
    page = fake_page();
    let still = true;
    messages.show_status('Crossfade 6 s');
    messages.show_notice_aside(NEWS, 'warn', () => still);
    still = false;
    mock.timers.tick(3000);
    assert.equal(page.notice(), null);
  });
});
