import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { make_notices } from '../../tools/make-notices/notices.mjs';

// A small build: two packages with licence files (one scoped), the player
// library with no licence file and a source map naming one package bundled
// inside it, and a preset pack whose authors differ in letter case.
const FILES = {
  'node_modules/webamp/package.json': { name: 'webamp', version: '2.3.1', license: 'MIT', author: 'Jo Maker', repository: { url: 'git+https://example.org/webamp.git' } },
  'node_modules/webamp/built/lazy.mjs': '',
  'node_modules/webamp/built/lazy.mjs.map': {
    sources: ['../../../node_modules/.pnpm/tinyq@3.0.0_peer@1.0.0/node_modules/tinyq/index.js', '../src/own.js'],
  },
  'node_modules/@a/kit/package.json': { name: '@a/kit', version: '1.0.0', license: 'ISC', repository: 'github:a/kit' },
  'node_modules/@a/kit/LICENSE.md': 'Kit licence text\n',
  'node_modules/butterchurn-presets/package.json': { name: 'butterchurn-presets', version: '3.0.0', license: 'MIT', homepage: 'https://presets.example' },
  'node_modules/butterchurn-presets/LICENSE': 'Presets licence text\n',
  'node_modules/butterchurn-presets/dist/base.js': `module.exports = ${JSON.stringify({
    'Geiss - One': {}, 'geiss - Two': {}, 'GEISS - Three': {}, 'Martin - Four': {}, 'Lonely': {}, '- Leading': {},
  })};\n`,
};
const METAFILE = {
  inputs: Object.fromEntries(['src/main.js', 'node_modules/webamp/built/lazy.mjs', 'node_modules/@a/kit/index.js',
    'node_modules/butterchurn-presets/dist/base.js'].map((p) => [p, {}])),
};
const TABLE = { tinyq: { licence: 'ISC', copyright: 'Copyright (c) 2017, Q Author', source: 'https://example.org/tinyq' } };

// The machine-readable copyright file of the fixture's native library.
const COPYRIGHT = `Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Source: https://example.org/sources/

Files: *
Copyright: 2001 Someone
License: Zed-1 or GPL-2+

Files: debian/*
Copyright: 2020 Packager
License: Zed-1

License: Zed-1
 Zed licence, first line.
 .
 After an empty line.

License: GPL-2+
 Free software; the full text is in /usr/share/common-licenses/GPL-2.
`;

// The system as the generator asks it: one library with a machine-readable
// copyright file and a Homepage, one (like the X libraries) with neither.
function fake_system(changes = {}) {
  const modules = {
    zed: { name: 'Zed', version: '1.2', file: '/usr/lib/pkgconfig/zed.pc' },
    xs: { name: 'Xs', version: '0.9', file: '/usr/lib/pkgconfig/xs.pc' },
  };
  const packages = {
    'libzed-dev': { version: '1.2-3', homepage: 'https://zed.example/', copyright: COPYRIGHT },
    'libxs-dev': { version: '0.9-1', homepage: '', copyright: 'This package was downloaded from\nhttps://x.example/lib/\n\nX terms.\n' },
    'libboo-dev': { version: '1.74.0+ds1-18.1', homepage: 'https://boo.example/', copyright: COPYRIGHT },
    ...changes,
  };
  const owner = { '/usr/lib/pkgconfig/zed.pc': 'libzed-dev', '/usr/lib/pkgconfig/xs.pc': 'libxs-dev', '/usr/lib/cmake/Boo': 'libboo-dev' };
  return {
    pkg_modules: (list) => list.map((m) => modules[m]),
    owners: (files) => new Map(files.filter((f) => owner[f] && packages[owner[f]]).map((f) => [f, owner[f]])),
    package_fields: (list) => new Map(list.map((p) => [p, packages[p]])),
    copyright: (p) => packages[p].copyright,
    common_licence: (name) => (name === 'GPL-2' ? 'GPL two full text' : null),
  };
}

const EXPECTED = `VELMO - third-party software and credits
============================================================

VELMO is built with the work of the people and projects listed below. Each
keeps its own licence; the versions are those this copy was built with, and
the licence texts follow at the end.

VISUAL PRESETS
------------------------------------------------------------
The visuals play the 6 presets of butterchurn-presets 3.0.0 (MIT,
https://presets.example), made by these authors (number of presets):

     3  Geiss
     1  Martin
     2  (no author in the preset's name)

SKINS
------------------------------------------------------------
The built-in skins were drawn for VELMO. Skins that you add belong to their
authors and keep their own terms.

OTHER
------------------------------------------------------------
The player windows are drawn by webamp 2.3.1 (MIT, https://example.org/webamp),
as modified here: the build changes parts of its bundle for VELMO.
Pages are shown by the system's web view, WebKitGTK, under its own licence
terms (see NATIVE LIBRARIES and LICENCE TEXTS).

JAVASCRIPT PACKAGES
------------------------------------------------------------
  @a/kit 1.0.0               ISC  https://github.com/a/kit
  butterchurn-presets 3.0.0  MIT  https://presets.example
  tinyq 3.0.0                ISC  https://example.org/tinyq
  webamp 2.3.1               MIT  https://example.org/webamp

NATIVE LIBRARIES
------------------------------------------------------------
  Zed 1.2     Zed-1 or GPL-2+       https://zed.example/
  Xs 0.9      see its licence text  https://x.example/lib/
  Boo 1.74.0  Zed-1 or GPL-2+       https://boo.example/

LICENCE TEXTS
------------------------------------------------------------
Used by: @a/kit 1.0.0

Kit licence text


Used by: butterchurn-presets 3.0.0

Presets licence text
`;

describe('the licence notices', () => {
  let root;
  before(() => {
    root = mkdtempSync(join(tmpdir(), 'notices-'));
    for (const [path, content] of Object.entries(FILES)) {
      mkdirSync(dirname(join(root, path)), { recursive: true });
      writeFileSync(join(root, path), typeof content === 'string' ? content : JSON.stringify(content));
    }
  });
  after(() => rmSync(root, { recursive: true, force: true }));

  const make = (system = fake_system(), table = TABLE) =>
    make_notices({ metafile: METAFILE, root, modules: ['zed>=1.0', 'xs'], cmake: { Boo: '/usr/lib/cmake/Boo' }, system, table });

  it('lists the bundled packages, the preset authors and the native libraries in its sections', () => {
    const text = make();
    assert.equal(text.slice(0, text.indexOf('\n\n\nUsed by: tinyq')), EXPECTED.trimEnd());
  });

  it('gives each licence text one block naming every library that uses it', () => {
    const blocks = make().split(/\n\n\n(?=Used by: )/).slice(1).map((b) => {
      const [users, text] = b.split(/\n\n([^]*)/);
      return { users: users.slice('Used by: '.length), text };
    });
    const users_of = (start) => blocks.filter((b) => b.text.startsWith(start)).map((b) => b.users);
    assert.match(blocks.find((b) => b.users === 'tinyq 3.0.0').text, /^ISC License\n\nCopyright \(c\) 2017, Q Author\n\nPermission to use/);
    assert.match(blocks.find((b) => b.users === 'webamp 2.3.1').text, /^MIT License\n\nCopyright \(c\) Jo Maker\n/,
      'a package without a licence file gets its standard text');
    assert.deepEqual(users_of('Zed licence, first line.\n\nAfter an empty line.'), ['Zed 1.2, Boo 1.74.0']);
    assert.deepEqual(users_of('GPL two full text'), ['Zed 1.2, Boo 1.74.0'], 'the full text a short notice points at');
    assert.deepEqual(users_of('This package was downloaded from\nhttps://x.example/lib/\n\nX terms.'), ['Xs 0.9'],
      'a copyright file without the format goes in whole');
  });

  it('fails, naming what is missing, when a package or a library cannot be accounted for', () => {
    const cases = [
      ['a package bundled inside the player library missing from the table', [fake_system(), {}], /tinyq 3\.0\.0 is bundled inside .* missing from the table/],
      ['a library whose package has no copyright file', [fake_system({ 'libxs-dev': { version: '1', homepage: '' } })], /^Error: xs: libxs-dev has no copyright file/],
      ['a licence named without its text', [fake_system({ 'libzed-dev': { version: '1', homepage: 'h', copyright: COPYRIGHT.replace(/License: Zed-1\n Zed[^]*?\n\n/, '') } })], /zed: libzed-dev: no text for the licence "Zed-1"/],
      ['a file that no package owns', [{ ...fake_system(), owners: () => new Map() }], /zed: no Debian package owns \/usr\/lib\/pkgconfig\/zed\.pc/],
    ];
    for (const [what, args, error] of cases) assert.throws(() => make(...args), error, what);
  });
});
