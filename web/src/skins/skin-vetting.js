// A skin file comes from anywhere on the web, and the player library unzips
// it and decodes its pictures on the page's only thread: a zip bomb, a
// picture of some hundred million pixels or a cursor of ten thousand steps
// holds the page for minutes and takes gigabytes with it. So the library
// never reads a foreign skin file itself: its zip is read here the strict
// way (every header the library would walk, and nothing the directory does
// not list), each entry is unpacked with a cap on what it may give, and the
// skin is rebuilt from what passed (skin-rebuild.js). The limits are many
// times what any real skin holds (a classic skin unpacks to about 1 MB, its
// largest bitmap is 344 x 87 pixels, its cursors have tens of frames).
import { latin1, u16, u32 } from './skin-bytes.js';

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
  // All of a skin's pictures together, decoded.
  total_pixels: 12 * 1024 * 1024,
  // A GIF's frames, a JPEG's scans.
  frames: 1000,
  scans: 100,
  // A skin's cursors are 32 pixels square, a few of them animated; the
  // player library writes each into the page's style text once for every
  // element it serves, as text a third larger than its bytes.
  cursor_side: 64,
  cursor_images: 4,
  cursor_frames: 64,
  cursor_steps: 128,
  cursor_bytes: 256 * 1024,
  text_bytes: 512 * 1024,
  region_polygons: 2000,
  region_points: 40000,
});

const MB = 1024 * 1024;

// Why a skin was refused, as the end of a sentence to the user.
export class SkinRefusal extends Error {}

export const refuse = (why) => {
  throw new SkinRefusal(why);
};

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

const entry_name = latin1;

const ZIP64_LOCATOR_SIGNATURE = 0x07064b50;
const DESCRIPTOR_SIGNATURE = 0x08074b50;
const ZIP64_EXTRA = 0x0001;
const ODD_FORM = 'it is a zip in a form skins never use';
const UNLISTED = 'it holds data its zip directory does not list';

// Refuses the 64-bit form: a field at its maximum sends a zip reader to a
// second directory elsewhere in the file, which only archives far larger
// than a skin need.
function check_plain_end(bytes, end) {
  const fields16 = [4, 6, 8, 10].map((at) => u16(bytes, end + at));
  const fields32 = [12, 16].map((at) => u32(bytes, end + at));
  if (fields16.includes(0xffff) || fields32.includes(0xffffffff)) refuse(ODD_FORM);
  if (end >= 20 && u32(bytes, end - 20) === ZIP64_LOCATOR_SIGNATURE) refuse(ODD_FORM);
  // One disk, and every entry on it.
  if (fields16[0] !== 0 || fields16[1] !== 0 || fields16[2] !== fields16[3]) refuse(ODD_FORM);
}

function has_zip64_field(bytes, at, length) {
  for (let i = at; i + 4 <= at + length; i += 4 + u16(bytes, i + 2)) {
    if (u16(bytes, i) === ZIP64_EXTRA) return true;
  }
  return false;
}

// One central directory entry at `at`, with where the next one starts.
function directory_entry(bytes, at, end) {
  if (at + 46 > end) refuse(INCOMPLETE);
  const name_length = u16(bytes, at + 28);
  const extra_length = u16(bytes, at + 30);
  const next = at + 46 + name_length + extra_length + u16(bytes, at + 32);
  if (next > end) refuse(INCOMPLETE);
  const entry = {
    name: entry_name(bytes, at + 46, name_length),
    flags: u16(bytes, at + 8),
    method: u16(bytes, at + 10),
    packed: u32(bytes, at + 20),
    size: u32(bytes, at + 24),
    local: u32(bytes, at + 42),
  };
  if ([entry.packed, entry.size, entry.local].includes(0xffffffff) || u16(bytes, at + 34) !== 0
    || has_zip64_field(bytes, at + 46 + name_length, extra_length)) refuse(ODD_FORM);
  return { entry, next };
}

// Where an entry's packed data starts, from its local header, which must
// name it as the directory does (a zip reader may take either name).
function data_start(bytes, entry, dir_at) {
  const local = entry.local;
  if (local + 30 > dir_at || u32(bytes, local) !== LOCAL_SIGNATURE) refuse(INCOMPLETE);
  const name_length = u16(bytes, local + 26);
  if (entry_name(bytes, local + 30, name_length) !== entry.name) refuse(ODD_FORM);
  const at = local + 30 + name_length + u16(bytes, local + 28);
  if (at + entry.packed > dir_at) refuse(INCOMPLETE);
  return at;
}

// Where the bytes after an entry's data begin: a descriptor of its sizes
// may follow the data (with or without its signature).
function entry_end(bytes, entry) {
  const after = entry.data_at + entry.packed;
  if (!(entry.flags & 8)) return after;
  return after + (u32(bytes, after) === DESCRIPTOR_SIGNATURE ? 16 : 12);
}

// The entries of a zip: name, method, flags, packed and unpacked size as
// declared, and where the packed data starts. The directory is walked as a
// zip reader walks it, header after header, and must hold exactly the
// entries and bytes its end record counts; the entries' data must fill the
// file from its first byte to the directory, one after another. So no entry
// hides from this reading that another reader would find, and a cut-off
// download is refused.
export function zip_entries(bytes, limits = SKIN_LIMITS) {
  const end = find_end(bytes);
  check_plain_end(bytes, end);
  const count = u16(bytes, end + 10);
  const dir_size = u32(bytes, end + 12);
  const dir_at = u32(bytes, end + 16);
  if (count > limits.entries) refuse(`it holds more than ${limits.entries} files`);
  if (dir_at + dir_size > end) refuse(INCOMPLETE);
  if (dir_at + dir_size < end) refuse(UNLISTED);
  const entries = [];
  let at = dir_at;
  while (at + 4 <= end && u32(bytes, at) === ENTRY_SIGNATURE) {
    if (entries.length === count) refuse(UNLISTED);
    const { entry, next } = directory_entry(bytes, at, end);
    entries.push(entry);
    at = next;
  }
  if (entries.length !== count || at !== end) refuse(entries.length < count ? INCOMPLETE : UNLISTED);
  let expected = 0;
  for (const entry of [...entries].sort((a, b) => a.local - b.local)) {
    if (entry.local !== expected) refuse(entry.local < expected ? ODD_FORM : UNLISTED);
    entry.data_at = data_start(bytes, entry, dir_at);
    expected = entry_end(bytes, entry);
  }
  if (expected !== dir_at) refuse(expected > dir_at ? INCOMPLETE : UNLISTED);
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
