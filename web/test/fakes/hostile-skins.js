// Skin files made to hurt the player, written by the tests that refuse them:
// a zip bomb (a 3 GB PLEDIT.TXT packed into 3 MB beside a real skin's
// bitmaps), the same bomb with its sizes declared small, a bitmap whose
// header claims 18000 x 18000 pixels, and a download cut off half-way.
// `node hostile-skins.js KIND FILE` writes one for the program tests.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { constants, deflateRawSync } from 'node:zlib';

import { unzip, zip_packed } from '../../../tools/skin-gen/zip.mjs';

const MB = 1024 * 1024;
const base_skin = () => readFileSync(fileURLToPath(new URL('../../skins/VELMO.wsz', import.meta.url)));

// A raw deflate stream of `mb` MB of zeros, made without packing them: one
// packed megabyte of zeros, flushed so that it ends on a block boundary, is
// repeated, and an empty last block ends the stream. Each copy unpacks to
// zeros whatever came before it.
export function zeros_stream(mb) {
  const block = deflateRawSync(Buffer.alloc(MB), { finishFlush: constants.Z_SYNC_FLUSH });
  return Buffer.concat([...Array(mb).fill(block), Buffer.from([0x03, 0x00])]);
}

// The base skin's entries with one of them replaced.
function skin_with(name, entry) {
  const kept = unzip(base_skin())
    .filter(([n]) => n.toUpperCase() !== name)
    .map(([n, bytes]) => ({ name: n, packed: deflateRawSync(bytes), size: bytes.length }));
  return zip_packed([...kept, { name, ...entry }]);
}

// A bitmap header (RLE8, so its pixels could be packed small) claiming a size.
function giant_bitmap(side) {
  const b = Buffer.alloc(54 + 1024 + 16);
  b.write('BM', 0, 'latin1');
  b.writeUInt32LE(b.length, 2);
  b.writeUInt32LE(54 + 1024, 10);
  b.writeUInt32LE(40, 14);
  b.writeInt32LE(side, 18);
  b.writeInt32LE(side, 22);
  b.writeUInt16LE(1, 26);
  b.writeUInt16LE(8, 28);
  b.writeUInt32LE(1, 30);
  return b;
}

export const HOSTILE_SKINS = {
  bomb: () => skin_with('PLEDIT.TXT', { packed: zeros_stream(3072), size: 3072 * MB }),
  liar: () => skin_with('PLEDIT.TXT', { packed: zeros_stream(3072), size: 4000 }),
  giant: () => {
    const bitmap = giant_bitmap(18000);
    return skin_with('MAIN.BMP', { packed: deflateRawSync(bitmap), size: bitmap.length });
  },
  cut: () => {
    const whole = base_skin();
    return whole.subarray(0, Math.floor(whole.length * 0.6));
  },
};
