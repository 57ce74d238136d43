import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, it } from 'node:test';

import { HOSTILE_SKINS } from '../fakes/hostile-skins.js';
import { bmp } from '../../../tools/skin-gen/bmp.mjs';
import { zip } from '../../../tools/skin-gen/zip.mjs';
import { SKIN_LIMITS, check_declared, picture_size, vet_skin } from '../../src/skins/skin-vetting.js';

const MB = 1024 * 1024;
const shipped = (name) => readFileSync(new URL(`../../skins/${name}`, import.meta.url));

// A picture header claiming a size, with a few bytes of data after it.
function bmp_header(width, height) {
  const b = Buffer.alloc(64);
  b.write('BM', 0, 'latin1');
  b.writeUInt32LE(40, 14);
  b.writeInt32LE(width, 18);
  b.writeInt32LE(height, 22);
  return b;
}

function png_header(width, height) {
  const b = Buffer.alloc(40);
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13]).copy(b);
  b.write('IHDR', 12, 'latin1');
  b.writeUInt32BE(width, 16);
  b.writeUInt32BE(height, 20);
  return b;
}

async function refusal(bytes) {
  try {
    await vet_skin(bytes);
  } catch (e) {
    return e.message;
  }
  return null;
}

describe('skin vetting', () => {
  it('passes every skin the player ships and a small skin with ordinary pictures', async () => {
    for (const name of ['VELMO.wsz', 'neon.wsz', 'steel.wsz', 'ember.wsz']) assert.equal(await refusal(shipped(name)), null, name);
    const main = bmp(275, 116, Buffer.alloc(275 * 116 * 3, 40));
    assert.equal(await refusal(zip([['MAIN.BMP', main], ['sub/readme.txt', Buffer.from('hi')]])), null);
  });

  it('refuses bombs, cut-off files, damaged entries and giant pictures, saying why', async () => {
    const damaged = zip([['MAIN.BMP', bmp(4, 4, Buffer.alloc(48, 7))]]);
    damaged.fill(0xff, 30 + 'MAIN.BMP'.length, 40 + 'MAIN.BMP'.length);
    const cases = [
      ['a 3 GB text', HOSTILE_SKINS.bomb(), /PLEDIT.TXT inside it unpacks to more than 8 MB/],
      // Only unpacking it shows what it holds: it stops at the declared size.
      ['the 3 GB text declared as 4000 bytes', HOSTILE_SKINS.liar(), /PLEDIT.TXT inside it unpacks to more than the zip says/],
      ['an 18000 x 18000 bitmap', HOSTILE_SKINS.giant(), /its picture MAIN.BMP is 18000 x 18000 pixels/],
      ['a cut-off download', HOSTILE_SKINS.cut(), /not a complete zip file/],
      ['no zip at all', Buffer.from('<html>not found</html>'), /not a complete zip file/],
      ['a damaged packed entry', damaged, /MAIN.BMP inside it is damaged/],
      ['a 4097-wide PNG', zip([['GEN.BMP', png_header(4097, 10)]]), /GEN.BMP is 4097 x 10/],
      ['a file past the size limit', Buffer.alloc(SKIN_LIMITS.file_bytes + 1), /larger than 16 MB/],
    ];
    for (const [what, bytes, why] of cases) assert.match(await refusal(bytes) ?? 'passed', why, what);
  });

  it('checks the declared sizes, their sum and how tightly each is packed', () => {
    const entry = (size, packed, more = {}) => ({ name: 'X.BMP', flags: 0, method: 8, size, packed, ...more });
    const refused = (entries) => {
      try {
        check_declared(entries);
        return null;
      } catch (e) {
        return e.message;
      }
    };
    // A blank bitmap packs to almost nothing and is fine while it is small.
    assert.equal(refused([entry(300000, 300), entry(MB, 1000)]), null);
    assert.match(refused(Array(5).fill(entry(7 * MB, MB))), /unpacks to more than 32 MB/);
    assert.match(refused([entry(2 * MB, 2 * MB / 201)]), /packed more than 200 to 1/);
    assert.match(refused([entry(10, 10, { flags: 1 })]), /encrypted/);
    assert.match(refused([entry(10, 10, { method: 14 })]), /packed in a way skins never use/);
  });

  it('reads the size from the header of each picture format the web view decodes', () => {
    const core = Buffer.alloc(40);
    core.write('BM', 0, 'latin1');
    core.writeUInt32LE(12, 14);
    core.writeUInt16LE(300, 18);
    core.writeUInt16LE(200, 20);
    const gif = Buffer.alloc(40);
    gif.write('GIF89a', 0, 'latin1');
    gif.writeUInt16LE(640, 6);
    gif.writeUInt16LE(480, 8);
    // A JPEG with an application segment before its frame header.
    const jpeg = Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0, 16, ...Array(14).fill(0), 0xff, 0xc0, 0, 17, 8, 0x03, 0x20, 0x04, 0xb0,
      ...Array(12).fill(0)]);
    const webp = Buffer.alloc(40);
    webp.write('RIFF', 0, 'latin1');
    webp.write('WEBPVP8X', 8, 'latin1');
    webp.writeUIntLE(999, 24, 3);
    webp.writeUIntLE(499, 27, 3);
    const cases = [
      [bmp(7, 5, Buffer.alloc(105)), { width: 7, height: 5 }],
      [bmp_header(20, -30), { width: 20, height: 30 }],
      [core, { width: 300, height: 200 }],
      [png_header(1100, 464), { width: 1100, height: 464 }],
      [gif, { width: 640, height: 480 }],
      [jpeg, { width: 1200, height: 800 }],
      [webp, { width: 1000, height: 500 }],
      [Buffer.from('[Text]\r\nNormal=#00FF00\r\nCurrent=#FFFFFF\r\n'), null],
    ];
    for (const [bytes, size] of cases) assert.deepEqual(picture_size(new Uint8Array(bytes)), size);
  });
});
