// What a skin picture holds, read from its structure alone: its format and
// the size of every frame a decoder would draw. A decoder sizes its canvas
// from these (a GIF's frame may be larger than the screen it declares), so
// every one of them is read, not only the first header. Only the formats
// skins use are read: BMP and PNG, and GIF and JPEG, whose every frame is
// found here; anything else answers null.
import { i32, latin1, u16, u16be, u32, u32be } from './skin-bytes.js';

// BMP header sizes: the old 12-byte one, then the info headers.
const BMP_HEADERS = new Set([12, 40, 52, 56, 64, 108, 124]);
// Rows as they are, run-length packed (8 and 4 bits) and with colour masks.
const BMP_PACKINGS = new Map([[0, null], [1, 8], [2, 4], [3, null], [6, null]]);
const BMP_DEPTHS = new Set([1, 4, 8, 16, 24, 32]);

function bmp_frames(b) {
  const header = u32(b, 14);
  if (!BMP_HEADERS.has(header) || b.length < 14 + header) return { damaged: true };
  if (header === 12) {
    const depth = u16(b, 24);
    return BMP_DEPTHS.has(depth) && depth !== 16 && depth !== 32 ? one_frame(u16(b, 18), u16(b, 20)) : { damaged: true };
  }
  const depth = u16(b, 28);
  const packing = u32(b, 30);
  if (!BMP_DEPTHS.has(depth) || !BMP_PACKINGS.has(packing)) return { damaged: true };
  const packed_depth = BMP_PACKINGS.get(packing);
  if (packed_depth !== null && packed_depth !== depth) return { damaged: true };
  return one_frame(i32(b, 18), Math.abs(i32(b, 22)));
}

function one_frame(width, height) {
  return width > 0 && height > 0 ? { width, height, frames: [{ width, height }] } : { damaged: true };
}

const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

// Every chunk up to IEND; an animated PNG's frames lie inside its canvas.
function png_frames(b) {
  if (u32be(b, 8) !== 13 || latin1(b, 12, 4) !== 'IHDR') return { damaged: true };
  const width = u32be(b, 16);
  const height = u32be(b, 20);
  const frames = [{ width, height }];
  for (let at = 8; at + 12 <= b.length;) {
    const length = u32be(b, at);
    const type = latin1(b, at + 4, 4);
    if (at + 12 + length > b.length) break;
    if (type === 'IEND') return width && height ? { width, height, frames } : { frames, damaged: true };
    if (type === 'fcTL') {
      const frame = { width: u32be(b, at + 12), height: u32be(b, at + 16) };
      const x = u32be(b, at + 20);
      const y = u32be(b, at + 24);
      // Past the canvas a decoder may grow it: it counts as large.
      frames.push({ width: Math.max(frame.width, x + frame.width), height: Math.max(frame.height, y + frame.height) });
    }
    at += 12 + length;
  }
  return { frames, damaged: true };
}

// Past a GIF block's sub-blocks (each a length byte and that many bytes,
// ended by a 0).
function skip_sub_blocks(b, at) {
  while (at < b.length && b[at] !== 0) at += 1 + b[at];
  return at + 1;
}

const colour_table = (flags) => (flags & 0x80 ? 3 << ((flags & 7) + 1) : 0);

function gif_frames(b) {
  const width = u16(b, 6);
  const height = u16(b, 8);
  const frames = [{ width, height }];
  let at = 13 + colour_table(b[10]);
  while (at < b.length) {
    const kind = b[at];
    if (kind === 0x3b) return width && height && frames.length > 1 ? { width, height, frames } : { frames, damaged: true };
    if (kind === 0x21) {
      at = skip_sub_blocks(b, at + 2);
    } else if (kind === 0x2c) {
      // A frame stands at its place on the screen; past the screen's edge
      // a decoder grows the screen to hold it.
      frames.push({ width: u16(b, at + 1) + u16(b, at + 5), height: u16(b, at + 3) + u16(b, at + 7) });
      at = skip_sub_blocks(b, at + 10 + colour_table(b[at + 9]) + 1);
    } else {
      break;
    }
  }
  return { frames, damaged: true };
}

// JPEG frame headers: SOF0 to SOF15 but for DHT, JPG and DAC.
const is_frame_marker = (m) => m >= 0xc0 && m <= 0xcf && m !== 0xc4 && m !== 0xc8 && m !== 0xcc;
// Markers that stand alone: TEM, the restarts, SOI and EOI.
const is_bare_marker = (m) => m === 0x01 || (m >= 0xd0 && m <= 0xd9);

// Every frame header and the count of scans, walking segment by segment and
// through each scan's data to the marker after it.
function jpeg_frames(b) {
  const frames = [];
  let scans = 0;
  let at = 2;
  while (at + 4 <= b.length) {
    if (b[at] !== 0xff) return { damaged: true };
    const marker = b[at + 1];
    if (marker === 0xff || is_bare_marker(marker)) {
      if (marker === 0xd9) break;
      at += marker === 0xff ? 1 : 2;
      continue;
    }
    const length = u16be(b, at + 2);
    if (length < 2) return { damaged: true };
    if (is_frame_marker(marker)) frames.push({ width: u16be(b, at + 7), height: u16be(b, at + 5) });
    at += 2 + length;
    if (marker === 0xda) {
      scans++;
      // Scan data ends at a marker other than a stuffed 0 or a restart.
      while (at + 1 < b.length && !(b[at] === 0xff && b[at + 1] !== 0 && !(b[at + 1] >= 0xd0 && b[at + 1] <= 0xd7))) at++;
    }
  }
  const first = frames[0];
  if (!first || !first.width || !first.height || !scans) return { frames, scans, damaged: true };
  return { width: first.width, height: first.height, frames, scans };
}

const FORMATS = [
  ['bmp', (b) => b[0] === 0x42 && b[1] === 0x4d, bmp_frames],
  ['png', (b) => PNG_SIGNATURE.every((v, i) => b[i] === v), png_frames],
  ['gif', (b) => latin1(b, 0, 6) === 'GIF87a' || latin1(b, 0, 6) === 'GIF89a', gif_frames],
  ['jpeg', (b) => b[0] === 0xff && b[1] === 0xd8 && b[2] === 0xff, jpeg_frames],
];

// { format, width, height, frames: [{ width, height }], scans } for a
// picture in a format skins use; with `damaged` true when its structure
// cannot be walked to its end, and then the frames found before (a decoder
// draws a picture cut short as far as it goes); null for any other format.
export function picture_frames(bytes) {
  for (const [format, is, frames] of FORMATS) {
    if (bytes.length >= 16 && is(bytes)) return { format, ...frames(bytes) };
  }
  return null;
}
