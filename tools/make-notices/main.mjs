// Writes THIRD-PARTY-NOTICES.txt into the built front end, from what this
// build bundled (esbuild's metafile, which web/build.mjs leaves beside it)
// and the native libraries the program is linked with.
// Usage: node tools/make-notices/main.mjs <built web folder> <web folder>
//          --pkg-config <module,module...> [--cmake Name=<cmake folder>...]
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { BUNDLED_PACKAGES } from './bundled-packages.mjs';
import { debian_system } from './debian-system.mjs';
import { make_notices } from './notices.mjs';

function options(argv) {
  const [out, web] = argv;
  const modules = [];
  const cmake = {};
  for (let i = 2; i < argv.length; i += 2) {
    if (argv[i] === '--pkg-config') modules.push(...argv[i + 1].split(',').filter(Boolean));
    else if (argv[i] === '--cmake') {
      const [name, folder] = argv[i + 1].split('=');
      cmake[name] = folder;
    } else throw new Error(`unknown option ${argv[i]}`);
  }
  if (!out || !web || !modules.length) throw new Error('usage: main.mjs <built web folder> <web folder> --pkg-config <modules> [--cmake Name=<folder>]');
  return { out, web, modules, cmake };
}

try {
  const { out, web, modules, cmake } = options(process.argv.slice(2));
  const metafile = JSON.parse(readFileSync(join(out, '.metafile.json'), 'utf8'));
  const text = make_notices({ metafile, root: web, modules, cmake, system: debian_system, table: BUNDLED_PACKAGES });
  writeFileSync(join(out, 'THIRD-PARTY-NOTICES.txt'), text);
} catch (e) {
  console.error(`make-notices: ${e.message}`);
  process.exit(1);
}
