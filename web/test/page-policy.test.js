import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { content_policy, maker_origin } from '../page-policy.mjs';

const connect_sources = (page, maker) => /connect-src ([^;]*)/.exec(content_policy(page, maker))[1].split(' ');
const LOOPBACK = ["'self'", 'data:', 'blob:', 'http://127.0.0.1:*'];

describe('the pages\' content policy', () => {
  it('lets the main page reach only the https origin of the maker\'s address', () => {
    const cases = [
      ['https://velmo.example/', 'https://velmo.example'],
      ['https://velmo.example:8443/site/path?q=1', 'https://velmo.example:8443'],
      ['HTTPS://Velmo.Example', 'https://velmo.example'],
      ['', null],
      ['http://velmo.example', null],
      ['http://127.0.0.1:5000', null],
      ['javascript:alert(1)', null],
      ['https://user:pw@velmo.example', null],
      ['not an address', null],
    ];
    for (const [url, origin] of cases) {
      assert.equal(maker_origin(url), origin, url);
      assert.deepEqual(connect_sources('index.html', url), origin ? [...LOOPBACK, origin] : LOOPBACK, url);
    }
  });

  it('keeps the other pages and every other directive as they are', () => {
    const maker = 'https://velmo.example';
    for (const page of ['splash.html', 'lyrics.html', 'manual/index.html']) assert.deepEqual(connect_sources(page, maker), LOOPBACK);
    const without_connect = (text) => text.split('; ').filter((d) => !d.startsWith('connect-src')).join('; ');
    assert.equal(without_connect(content_policy('index.html', maker)), without_connect(content_policy('index.html')));
    assert.match(content_policy('index.html', maker), /script-src 'self' 'wasm-unsafe-eval';/);
  });
});
