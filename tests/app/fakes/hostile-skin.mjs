// Writes one of the page tests' hostile skins to a file, for the program
// test that chooses them: node hostile-skin.mjs bomb|liar|giant|cut FILE
import { writeFileSync } from 'node:fs';
import { HOSTILE_SKINS } from '../../../web/test/fakes/hostile-skins.js';

const [kind, file] = process.argv.slice(2);
if (!HOSTILE_SKINS[kind] || !file) {
  console.error(`usage: hostile-skin.mjs ${Object.keys(HOSTILE_SKINS).join('|')} FILE`);
  process.exit(2);
}
writeFileSync(file, HOSTILE_SKINS[kind]());
