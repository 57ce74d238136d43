// A skin's cursors (.CUR), read and written again: a static cursor keeps
// its bitmap images of at most `cursor_side` pixels; an animated one (a RIFF
// "ACON" file, named .CUR as well) keeps its frames, its steps, their rates
// and their order, each bounded. The page draws every step of an animation
// as a keyframe with its frame's picture, so a cursor of ten thousand steps
// is refused; a cursor that cannot be read is left out, and the player shows
// its usual pointer there.
import { ByteWriter, latin1, u16, u32 } from './skin-bytes.js';
import { SKIN_LIMITS, refuse } from './skin-vetting.js';

const BITMAP_DEPTHS = new Set([1, 4, 8, 24, 32]);

// One image of a cursor file: a bitmap header, its colours, the picture's
// rows and the rows of its mask. Pictures stored as PNG inside a cursor are
// left out: classic cursors hold bitmaps.
function cursor_image(bytes, at, size, limits) {
  if (at + 40 > bytes.length || size < 40 || at + size > bytes.length || u32(bytes, at) !== 40) return null;
  const width = u32(bytes, at + 4);
  const height = u32(bytes, at + 8) / 2;
  const depth = u16(bytes, at + 14);
  if (!width || !Number.isInteger(height) || !height || width > limits.cursor_side || height > limits.cursor_side) return null;
  if (u16(bytes, at + 12) !== 1 || !BITMAP_DEPTHS.has(depth) || u32(bytes, at + 16) !== 0) return null;
  const used = u32(bytes, at + 32);
  if (depth <= 8 && used > 1 << depth) return null;
  const colours = depth <= 8 ? used || 1 << depth : 0;
  const rows = (((width * depth + 31) >>> 5) << 2) * height + (((width + 31) >>> 5) << 2) * height;
  const length = 40 + colours * 4 + rows;
  if (length > size) return null;
  const header = new ByteWriter(40).u32(40).u32(width).u32(height * 2).u16(1).u16(depth).u32(0).u32(rows)
    .u32(0).u32(0).u32(depth <= 8 ? colours : 0).u32(0).done();
  return { width, height, depth, colours, bitmap: new ByteWriter(length).put(header).put(bytes.subarray(at + 40, at + length)).done() };
}

// A static cursor (or icon) file, with the images that can be read; null
// when none can.
export function rebuild_static_cursor(bytes, limits = SKIN_LIMITS) {
  const type = u16(bytes, 2);
  const count = u16(bytes, 4);
  if (bytes.length < 6 || u16(bytes, 0) !== 0 || (type !== 1 && type !== 2) || 6 + count * 16 > bytes.length) return null;
  const images = [];
  for (let i = 0; i < count && images.length < limits.cursor_images; i++) {
    const entry = 6 + i * 16;
    const image = cursor_image(bytes, u32(bytes, entry + 12), u32(bytes, entry + 8), limits);
    // A cursor's hot spot, an icon's planes and depth.
    if (image) images.push({ ...image, spot: type === 2 ? [u16(bytes, entry + 4), u16(bytes, entry + 6)] : [1, image.depth] });
  }
  if (!images.length) return null;
  const out = new ByteWriter().u16(0).u16(type).u16(images.length);
  let offset = 6 + images.length * 16;
  for (const { width, height, colours, spot, bitmap } of images) {
    out.u8(width & 0xff).u8(height & 0xff).u8(colours < 256 ? colours : 0).u8(0).u16(spot[0]).u16(spot[1]).u32(bitmap.length).u32(offset);
    offset += bitmap.length;
  }
  for (const { bitmap } of images) out.put(bitmap);
  return out.done();
}

// The chunks of a RIFF list between `from` and `to`: id, and where its
// data lies; each chunk's data is padded to an even length.
function riff_chunks(bytes, from, to) {
  const chunks = [];
  for (let at = from; at + 8 <= to;) {
    const size = u32(bytes, at + 4);
    if (at + 8 + size > to) break;
    chunks.push({ id: latin1(bytes, at, 4), start: at + 8, end: at + 8 + size });
    at += 8 + size + (size & 1);
  }
  return chunks;
}

const words = (bytes, { start, end }) => Array.from({ length: (end - start) >>> 2 }, (_, i) => u32(bytes, start + i * 4));

function riff_chunk(out, id, data) {
  out.text(id).u32(data.length).put(data);
  if (data.length & 1) out.u8(0);
}

const word_bytes = (list) => {
  const w = new ByteWriter(list.length * 4);
  for (const v of list) w.u32(v);
  return w.done();
};

// An animated cursor: its header (frames, steps, sizes, the rate), the
// rates and the order of its steps, and the frames, each a static cursor.
function rebuild_animated_cursor(name, bytes, limits) {
  if (latin1(bytes, 8, 4) !== 'ACON') return null;
  const chunks = riff_chunks(bytes, 12, Math.min(bytes.length, 8 + u32(bytes, 4)));
  const find = (id) => chunks.find((c) => c.id === id);
  const header = find('anih');
  const frame_list = chunks.find((c) => c.id === 'LIST' && latin1(bytes, c.start, 4) === 'fram');
  if (!header || header.end - header.start < 36 || !frame_list) return null;
  const fields = words(bytes, header);
  const rates = find('rate') && words(bytes, find('rate'));
  const order = find('seq ') && words(bytes, find('seq '));
  const frame_count = Math.max(fields[1], 0);
  const steps = rates ? rates.length : frame_count;
  if (frame_count > limits.cursor_frames) refuse(`its cursor ${name} has ${frame_count} frames, far more than a cursor's`);
  for (const n of [steps, fields[2], order?.length ?? 0]) {
    if (n > limits.cursor_steps) refuse(`its cursor ${name} has ${n} steps, far more than a cursor's`);
  }
  const frames = riff_chunks(bytes, frame_list.start + 4, frame_list.end).slice(0, frame_count);
  if (frames.length !== frame_count || frames.some((c) => c.id !== 'icon')) return null;
  if (order && (order.length < steps || order.slice(0, steps).some((i) => i >= frame_count))) return null;
  const rebuilt = frames.map((c) => rebuild_static_cursor(bytes.subarray(c.start, c.end), limits));
  if (!steps || rebuilt.some((f) => f === null)) return null;

  const list = new ByteWriter().text('fram');
  for (const frame of rebuilt) riff_chunk(list, 'icon', frame);
  const body = new ByteWriter().text('ACON');
  riff_chunk(body, 'anih', word_bytes([36, frame_count, steps, ...fields.slice(3, 9)]));
  if (rates) riff_chunk(body, 'rate', word_bytes(rates));
  if (order) riff_chunk(body, 'seq ', word_bytes(order.slice(0, steps)));
  riff_chunk(body, 'LIST', list.done());
  const out = new ByteWriter();
  riff_chunk(out, 'RIFF', body.done());
  return out.done();
}

// The cursor file rebuilt, or null to leave it out; refuses an animation
// larger than any real cursor's.
export function rebuild_cursor(name, bytes, limits = SKIN_LIMITS) {
  if (latin1(bytes, 0, 4) === 'RIFF') return rebuild_animated_cursor(name, bytes, limits);
  return rebuild_static_cursor(bytes, limits);
}
