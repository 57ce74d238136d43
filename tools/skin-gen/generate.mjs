// Draws our own skins and their 4x sheets into a folder (default web/skins),
// which the repository keeps: node tools/skin-gen/generate.mjs [folder]
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { all_files } from './skins.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const out = resolve(process.argv[2] ?? join(here, '..', '..', 'web', 'skins'));

for (const [path, bytes] of all_files()) {
  const file = join(out, path);
  mkdirSync(dirname(file), { recursive: true });
  writeFileSync(file, bytes);
}
