// The plain files a rebuilt skin is made of: PNG pictures and a zip of
// entries stored as they are. Nothing is packed: a rebuilt skin lives in the
// page only until the player library has cut its sprites, and both are read
// at once.
import { ByteWriter } from './skin-bytes.js';
import { crc32 } from './crc32.js';

// A zlib stream of stored blocks (each at most 65535 bytes).
function zlib_stored(data) {
  const out = new ByteWriter(data.length + 16 + 5 * Math.ceil(data.length / 0xffff));
  out.u8(0x78).u8(0x01);
  let at = 0;
  do {
    const n = Math.min(0xffff, data.length - at);
    out.u8(at + n === data.length ? 1 : 0).u16(n).u16(~n & 0xffff).put(data.subarray(at, at + n));
    at += n;
  } while (at < data.length);
  let a = 1;
  let b = 0;
  for (let i = 0; i < data.length; i++) {
    a = (a + data[i]) % 65521;
    b = (b + a) % 65521;
  }
  return out.u32be(((b << 16) | a) >>> 0).done();
}

function png_chunk(out, type, data) {
  const tagged = new ByteWriter(4 + data.length).text(type).put(data).done();
  out.u32be(data.length).put(tagged).u32be(crc32(tagged));
}

// A PNG of RGBA pixels (4 bytes each, rows from the top): RGB when every
// pixel is opaque, else RGBA.
export function png_from_rgba(width, height, rgba) {
  let opaque = true;
  for (let i = 3; i < rgba.length && opaque; i += 4) opaque = rgba[i] === 255;
  const channels = opaque ? 3 : 4;
  const row = 1 + width * channels;
  const raw = new Uint8Array(row * height);
  for (let y = 0, from = 0; y < height; y++) {
    let to = y * row + 1;
    for (let x = 0; x < width; x++, from += 4) {
      raw[to++] = rgba[from];
      raw[to++] = rgba[from + 1];
      raw[to++] = rgba[from + 2];
      if (!opaque) raw[to++] = rgba[from + 3];
    }
  }
  const header = new ByteWriter(13).u32be(width).u32be(height).u8(8).u8(opaque ? 2 : 6).u8(0).u8(0).u8(0).done();
  const out = new ByteWriter(raw.length + 128).put(Uint8Array.of(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a));
  png_chunk(out, 'IHDR', header);
  png_chunk(out, 'IDAT', zlib_stored(raw));
  png_chunk(out, 'IEND', new Uint8Array(0));
  return out.done();
}

// A zip of [name, bytes] entries, stored, names in ASCII.
export function stored_zip(entries) {
  const out = new ByteWriter(entries.reduce((n, [name, bytes]) => n + 30 + name.length + bytes.length, 1024));
  const directory = new ByteWriter();
  for (const [name, bytes] of entries) {
    const crc = crc32(bytes);
    const local = out.length;
    const fields = (w) => w.u16(20).u16(0).u16(0).u16(0).u16(0x21).u32(crc).u32(bytes.length).u32(bytes.length).u16(name.length);
    fields(out.u32(0x04034b50)).u16(0).text(name).put(bytes);
    fields(directory.u32(0x02014b50).u16(20)).u16(0).u16(0).u16(0).u16(0).u32(0).u32(local).text(name);
  }
  const dir = directory.done();
  const dir_at = out.length;
  out.put(dir).u32(0x06054b50).u16(0).u16(0).u16(entries.length).u16(entries.length).u32(dir.length).u32(dir_at).u16(0);
  return out.done();
}
