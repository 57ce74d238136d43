// A skin file comes from anywhere on the web, and the player library unzips
// it and decodes its pictures on the page's only thread: a zip bomb or a
// picture of some hundred million pixels holds the page for minutes and
// takes gigabytes with it. So before the library sees a skin, its zip
// directory is read, every entry is unpacked here with a cap on what it may
// give, and every picture's size is read from its header. The limits are
// many times what any real skin holds (a classic skin unpacks to about 1 MB,
// its largest bitmap is 344 x 87 pixels).

export const SKIN_LIMITS = Object.freeze({
  file_bytes: 16 * 1024 * 1024,
  entries: 1000,
  entry_bytes: 8 * 1024 * 1024,
  total_bytes: 32 * 1024 * 1024,
  // An entry larger than this may be packed at most `ratio` to 1: real
  // bitmaps that pack tighter (a blank one) are small.
  ratio_from_bytes: 1024 * 1024,
  ratio: 200,
  side: 4096,
  pixels: 4096 * 1024,
});

const MB = 1024 * 1024;

// Why a skin was refused, as the end of a sentence to the user.
export class SkinRefusal extends Error {}

const refuse = (why) => {
  throw new SkinRefusal(why);
};

const u16 = (b, at) => b[at] | (b[at + 1] << 8);
const u32 = (b, at) => (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24)) >>> 0;
const u16be = (b, at) => (b[at] << 8) | b[at + 1];
const u32be = (b, at) => ((b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]) >>> 0;
const i32 = (b, at) => u32(b, at) | 0;

const END_SIGNATURE = 0x06054b50;
const ENTRY_SIGNATURE = 0x02014b50;
const LOCAL_SIGNATURE = 0x04034b50;
// The end record is 22 bytes and may carry a comment of up to 65535.
const END_SEARCH = 22 + 0xffff;

const INCOMPLETE = 'it is not a complete zip file';

function find_end(bytes) {
  for (let at = bytes.length - 22; at >= Math.max(0, bytes.length - END_SEARCH); at--) {
    if (u32(bytes, at) === END_SIGNATURE) return at;
  }
  return refuse(INCOMPLETE);
}

function entry_name(bytes, at, length) {
  let name = '';
  for (let i = 0; i < length; i++) name += String.fromCharCode(bytes[at + i]);
  return name;
}

// The entries of a zip's central directory: name, method, flags, packed and
// unpacked size as declared, and where the packed data starts. Refuses an
// archive whose directory or data lie outside the file (a cut-off download)
// and one in the 64-bit form, which only archives far larger than a skin need.
export function zip_entries(bytes, limits = SKIN_LIMITS) {
  const end = find_end(bytes);
  const count = u16(bytes, end + 10);
  const dir_size = u32(bytes, end + 12);
  const dir_at = u32(bytes, end + 16);
  if (count === 0xffff || dir_at === 0xffffffff) refuse('it is a zip in a form skins never use');
  if (count > limits.entries) refuse(`it holds more than ${limits.entries} files`);
  if (dir_at + dir_size > end) refuse(INCOMPLETE);
  const entries = [];
  let at = dir_at;
  for (let i = 0; i < count; i++) {
    if (at + 46 > end || u32(bytes, at) !== ENTRY_SIGNATURE) refuse(INCOMPLETE);
    const name_length = u16(bytes, at + 28);
    const entry = {
      name: entry_name(bytes, at + 46, name_length),
      flags: u16(bytes, at + 8),
      method: u16(bytes, at + 10),
      packed: u32(bytes, at + 20),
      size: u32(bytes, at + 24),
      local: u32(bytes, at + 42),
    };
    const local = entry.local;
    if (local + 30 > dir_at || u32(bytes, local) !== LOCAL_SIGNATURE) refuse(INCOMPLETE);
    entry.data_at = local + 30 + u16(bytes, local + 26) + u16(bytes, local + 28);
    if (entry.data_at + entry.packed > dir_at) refuse(INCOMPLETE);
    entries.push(entry);
    at += 46 + name_length + u16(bytes, at + 30) + u16(bytes, at + 32);
  }
  return entries;
}

// What the directory declares, against the limits.
export function check_declared(entries, limits = SKIN_LIMITS) {
  let total = 0;
  for (const e of entries) {
    if (e.flags & 1) refuse(`${e.name} inside it is encrypted`);
    if (e.method !== 0 && e.method !== 8) refuse(`${e.name} inside it is packed in a way skins never use`);
    if (e.size > limits.entry_bytes) refuse(`${e.name} inside it unpacks to more than ${limits.entry_bytes / MB} MB`);
    if (e.size > limits.ratio_from_bytes && e.size > Math.max(1, e.packed) * limits.ratio) {
      refuse(`${e.name} inside it is packed more than ${limits.ratio} to 1, as no real skin is`);
    }
    total += e.size;
  }
  if (total > limits.total_bytes) refuse(`it unpacks to more than ${limits.total_bytes / MB} MB`);
}

// The web view's inflater turns each piece it is given into all of its
// output at once; a small piece keeps a bomb's output per step to a few MB.
const FEED_BYTES = 4096;

// The unpacked bytes of a raw deflate stream, or a refusal as soon as they
// pass `cap` or the stream is damaged.
export async function inflate_capped(packed, cap, name) {
  const stream = new DecompressionStream('deflate-raw');
  const writer = stream.writable.getWriter();
  const reader = stream.readable.getReader();
  const feeding = (async () => {
    for (let at = 0; at < packed.length; at += FEED_BYTES) await writer.write(packed.subarray(at, at + FEED_BYTES));
    await writer.close();
  })();
  feeding.catch(() => {});
  const parts = [];
  let total = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      total += value.length;
      if (total > cap) refuse(`${name} inside it unpacks to more than the zip says`);
      parts.push(value);
    }
    await feeding;
  } catch (e) {
    reader.cancel().catch(() => {});
    writer.abort().catch(() => {});
    if (e instanceof SkinRefusal) throw e;
    refuse(`${name} inside it is damaged`);
  }
  const out = new Uint8Array(total);
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

// JPEG frame headers: SOF0 to SOF15 but for DHT, JPG and DAC.
const is_frame_marker = (m) => m >= 0xc0 && m <= 0xcf && m !== 0xc4 && m !== 0xc8 && m !== 0xcc;

function jpeg_size(b) {
  let at = 2;
  while (at + 9 < b.length) {
    if (b[at] !== 0xff) return null;
    const marker = b[at + 1];
    if (marker === 0xff) {
      at++;
      continue;
    }
    if (is_frame_marker(marker)) return { width: u16be(b, at + 7), height: u16be(b, at + 5) };
    at += 2 + u16be(b, at + 2);
  }
  return null;
}

function webp_size(b) {
  const chunk = entry_name(b, 12, 4);
  if (chunk === 'VP8X') return { width: 1 + (b[24] | (b[25] << 8) | (b[26] << 16)), height: 1 + (b[27] | (b[28] << 8) | (b[29] << 16)) };
  if (chunk === 'VP8L') {
    const bits = u32(b, 21);
    return { width: 1 + (bits & 0x3fff), height: 1 + ((bits >>> 14) & 0x3fff) };
  }
  if (chunk === 'VP8 ') return { width: u16(b, 26) & 0x3fff, height: u16(b, 28) & 0x3fff };
  return null;
}

// The size a picture's header gives, for every picture format the web view
// decodes whatever the file's name; null for anything else.
export function picture_size(b) {
  if (b.length < 30) return null;
  if (b[0] === 0x42 && b[1] === 0x4d) {
    // The old 12-byte header has 16-bit sizes; every later one 32-bit, a
    // negative height meaning rows from the top.
    if (u32(b, 14) === 12) return { width: u16(b, 18), height: u16(b, 20) };
    return { width: Math.abs(i32(b, 18)), height: Math.abs(i32(b, 22)) };
  }
  if (u32be(b, 0) === 0x89504e47 && u32be(b, 12) === 0x49484452) return { width: u32be(b, 16), height: u32be(b, 20) };
  if (entry_name(b, 0, 4) === 'GIF8') return { width: u16(b, 6), height: u16(b, 8) };
  if (b[0] === 0xff && b[1] === 0xd8) return jpeg_size(b);
  if (entry_name(b, 0, 4) === 'RIFF' && entry_name(b, 8, 4) === 'WEBP') return webp_size(b);
  return null;
}

export function check_picture(name, bytes, limits = SKIN_LIMITS) {
  const size = picture_size(bytes);
  if (!size) return;
  const { width, height } = size;
  if (width > limits.side || height > limits.side || width * height > limits.pixels) {
    refuse(`its picture ${name} is ${width} x ${height} pixels, far larger than a skin's`);
  }
}

// Unpacks every entry of a skin file within the limits and reads its
// pictures' sizes; throws a SkinRefusal saying why a skin is refused.
export async function vet_skin(bytes, limits = SKIN_LIMITS) {
  if (bytes.length > limits.file_bytes) refuse(`the file is larger than ${limits.file_bytes / MB} MB`);
  const entries = zip_entries(bytes, limits);
  check_declared(entries, limits);
  for (const e of entries) {
    const packed = bytes.subarray(e.data_at, e.data_at + e.packed);
    const data = e.method === 0 ? packed : await inflate_capped(packed, e.size, e.name);
    if (data.length !== e.size) refuse(`${e.name} inside it is damaged`);
    check_picture(e.name, data, limits);
  }
}
