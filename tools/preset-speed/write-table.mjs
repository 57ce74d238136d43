// Writes web/src/visuals/quick-presets.js: the presets whose load and first frame
// took at most LIMIT ms in the measured COST lines of the files named.
//   node write-table.mjs OUT LIMIT FILE...
import { readFileSync, writeFileSync } from 'node:fs';

const [out, limit, ...files] = process.argv.slice(2);
const names = new Set();
for (const file of files) {
  for (const line of readFileSync(file, 'utf8').split('\n')) {
    const at = line.indexOf('COST\t');
    if (at < 0) continue;
    const [, , , , first, name] = line.slice(at).split('\t');
    if (Number(first) <= Number(limit)) names.add(name);
  }
}
const list = JSON.stringify([...names].sort(), null, 2).replace(/\n\]$/, ',\n]');
writeFileSync(out, `// Presets of the base, extra and md1 packs whose load and first frame took at
// most ${limit} ms on the software renderer (WebKitGTK's WebGL on Mesa's
// llvmpipe, a 512x384 picture, no shader cache), measured on a machine busy
// with other work, so a quiet machine sets them up sooner still. Written by
// tools/preset-speed/run.
export const QUICK_ON_SOFTWARE = new Set(${list});
`);
console.log(`${names.size} presets measured quick`);
