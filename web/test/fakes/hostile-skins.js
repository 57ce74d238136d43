// Skin files made to hurt the player, written by the tests that refuse them:
// a zip bomb (a 3 GB PLEDIT.TXT packed into 3 MB beside a real skin's
// bitmaps), the same bomb with its sizes declared small, a bitmap whose
// header claims 18000 x 18000 pixels, and a download cut off half-way; and
// the files that got past the first vetting: that bitmap as a 19th entry the
// end record does not count, or behind a 64-bit directory the end record
// sends a zip reader to, an animated cursor of 10,000 steps, a GIF whose
// 1 x 1 screen holds a 12000 x 12000 frame, an AVIF declaring 16000 x 16000
// and a REGION.TXT of 400,000 triangles stored without packing.
// tests/app/fakes/hostile-skin.mjs writes one for the program tests.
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

const base_entries = () => unzip(base_skin()).map(([name, bytes]) => ({ name, packed: deflateRawSync(bytes), size: bytes.length }));

// The base skin's entries with one of them replaced.
function skin_with(name, entry) {
  return zip_packed([...base_entries().filter((e) => e.name.toUpperCase() !== name), { name, ...entry }]);
}

const packed = (bytes) => ({ packed: deflateRawSync(bytes), size: bytes.length });
const stored = (bytes) => ({ packed: bytes, size: bytes.length, method: 0 });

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

// The base skin with an 18000 x 18000 MAIN.BMP after its counted entries.
function hidden_entry() {
  const entries = base_entries();
  const zip = zip_packed([...entries, { name: 'MAIN.BMP', ...packed(giant_bitmap(18000)) }]);
  const end = zip.length - 22;
  zip.writeUInt16LE(entries.length, end + 8);
  zip.writeUInt16LE(entries.length, end + 10);
  return zip;
}

// The base skin whose end record says "64-bit" (its count of entries on
// this disk at 0xFFFF, its total count as it is): a
// zip reader follows the locator to a 64-bit end record and a second
// directory, which lists an 18000 x 18000 MAIN.BMP in place of the skin's.
function zip64_redirect() {
  const entries = base_entries();
  const plain = zip_packed(entries);
  const plain_end = plain.length - 22;
  const plain_dir_at = plain.readUInt32LE(plain_end + 16);
  const plain_dir = plain.subarray(plain_dir_at, plain_end);
  const other = zip_packed([...entries.filter((e) => e.name.toUpperCase() !== 'MAIN.BMP'), { name: 'MAIN.BMP', ...packed(giant_bitmap(18000)) }]);
  const other_end = other.length - 22;
  const other_dir_at = other.readUInt32LE(other_end + 16);
  // The second archive's data and directory follow the first's directory.
  const data_at = plain_dir_at + plain_dir.length;
  const other_dir = Buffer.from(other.subarray(other_dir_at, other_end));
  for (let at = 0; at < other_dir.length; at += 46 + other_dir.readUInt16LE(at + 28)) {
    other_dir.writeUInt32LE(other_dir.readUInt32LE(at + 42) + data_at, at + 42);
  }
  const other_dir_start = data_at + other_dir_at;
  const end64 = Buffer.alloc(56);
  end64.writeUInt32LE(0x06064b50, 0);
  end64.writeBigUInt64LE(44n, 4);
  end64.writeUInt16LE(45, 12);
  end64.writeUInt16LE(45, 14);
  end64.writeBigUInt64LE(BigInt(entries.length), 24);
  end64.writeBigUInt64LE(BigInt(entries.length), 32);
  end64.writeBigUInt64LE(BigInt(other_dir.length), 40);
  end64.writeBigUInt64LE(BigInt(other_dir_start), 48);
  const locator = Buffer.alloc(20);
  locator.writeUInt32LE(0x07064b50, 0);
  locator.writeBigUInt64LE(BigInt(other_dir_start + other_dir.length), 8);
  locator.writeUInt32LE(1, 16);
  const end = Buffer.from(plain.subarray(plain_end));
  end.writeUInt16LE(0xffff, 8);
  return Buffer.concat([plain.subarray(0, plain_end), other.subarray(0, other_dir_at), other_dir, end64, locator, end]);
}

// A cursor of `side` x `side` pixels: one 32-bit bitmap image with its mask.
export function small_cursor(side = 32) {
  const rows = side * side * 4 + 4 * Math.ceil(side / 32) * side;
  const b = Buffer.alloc(6 + 16 + 40 + rows);
  b.writeUInt16LE(2, 2);
  b.writeUInt16LE(1, 4);
  b.writeUInt8(side & 0xff, 6);
  b.writeUInt8(side & 0xff, 7);
  b.writeUInt32LE(40 + rows, 14);
  b.writeUInt32LE(22, 18);
  b.writeUInt32LE(40, 22);
  b.writeInt32LE(side, 26);
  b.writeInt32LE(2 * side, 30);
  b.writeUInt16LE(1, 34);
  b.writeUInt16LE(32, 36);
  b.writeUInt32LE(rows, 42);
  b.fill(0xff, 22 + 40, 22 + 40 + side * side * 4);
  return b;
}

function riff_chunk(id, data) {
  const head = Buffer.alloc(8);
  head.write(id, 0, 'latin1');
  head.writeUInt32LE(data.length, 4);
  return Buffer.concat([head, data, Buffer.alloc(data.length & 1)]);
}

const dwords = (values) => {
  const b = Buffer.alloc(values.length * 4);
  values.forEach((v, i) => b.writeUInt32LE(v, i * 4));
  return b;
};

// An animated cursor of `frames` frames shown in `steps` steps.
export function animated_cursor(frames, steps) {
  const icons = Array.from({ length: frames }, () => riff_chunk('icon', small_cursor()));
  return riff_chunk('RIFF', Buffer.concat([
    Buffer.from('ACON', 'latin1'),
    riff_chunk('anih', dwords([36, frames, steps, 0, 0, 0, 0, 6, 1])),
    riff_chunk('rate', dwords(Array(steps).fill(6))),
    riff_chunk('seq ', dwords(Array.from({ length: steps }, (_, i) => i % frames))),
    riff_chunk('LIST', Buffer.concat([Buffer.from('fram', 'latin1'), ...icons])),
  ]));
}

// A GIF of a `screen` x `screen` screen holding one `frame` x `frame` frame.
export function gif_with_frame(screen, frame) {
  const b = Buffer.alloc(13 + 10 + 6 + 1);
  b.write('GIF89a', 0, 'latin1');
  b.writeUInt16LE(screen, 6);
  b.writeUInt16LE(screen, 8);
  b[13] = 0x2c;
  b.writeUInt16LE(frame, 18);
  b.writeUInt16LE(frame, 20);
  // Code size 2; one sub-block with a clear code and the end code.
  b.set([2, 2, 0x4c, 0x01, 0], 23);
  b[28] = 0x3b;
  return b;
}

// The header of an AVIF picture declaring its size (its ispe property).
function avif_header(side) {
  const box = (type, ...parts) => {
    const body = Buffer.concat(parts);
    const head = Buffer.alloc(8);
    head.writeUInt32BE(8 + body.length, 0);
    head.write(type, 4, 'latin1');
    return Buffer.concat([head, body]);
  };
  const full = (type, ...parts) => box(type, Buffer.alloc(4), ...parts);
  const size = Buffer.alloc(8);
  size.writeUInt32BE(side, 0);
  size.writeUInt32BE(side, 4);
  return Buffer.concat([
    box('ftyp', Buffer.from('avif\0\0\0\0avifmif1miaf', 'latin1')),
    full('meta', full('hdlr', Buffer.alloc(4), Buffer.from('pict', 'latin1'), Buffer.alloc(13)),
      box('iprp', box('ipco', full('ispe', size)))),
    box('mdat', Buffer.alloc(1700, 0x12)),
  ]);
}

// A REGION.TXT of `count` triangles.
export function region_text(count) {
  const triangle = '10,10,20,10,10,20';
  return Buffer.from(`[Normal]\r\nNumPoints=${Array(count).fill(3).join(',')}\r\nPointList=${Array(count).fill(triangle).join(',')}\r\n`);
}

export const HOSTILE_SKINS = {
  bomb: () => skin_with('PLEDIT.TXT', { packed: zeros_stream(3072), size: 3072 * MB }),
  liar: () => skin_with('PLEDIT.TXT', { packed: zeros_stream(3072), size: 4000 }),
  giant: () => {
    const bitmap = giant_bitmap(18000);
    return skin_with('MAIN.BMP', { packed: deflateRawSync(bitmap), size: bitmap.length });
  },
  hidden: hidden_entry,
  zip64: zip64_redirect,
  cursor: () => skin_with('NORMAL.CUR', packed(animated_cursor(1, 10000))),
  gif: () => skin_with('MAIN.BMP', packed(gif_with_frame(1, 12000))),
  avif: () => skin_with('MAIN.BMP', packed(avif_header(16000))),
  region: () => skin_with('REGION.TXT', stored(region_text(400000))),
  cut: () => {
    const whole = base_skin();
    return whole.subarray(0, Math.floor(whole.length * 0.6));
  },
};
