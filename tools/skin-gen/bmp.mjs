// 24-bit Windows bitmaps, as classic skins hold them: bottom-up rows of blue,
// green, red, each row padded to four bytes.
export function bmp(width, height, rgb) {
  const stride = (width * 3 + 3) & ~3;
  const size = 54 + stride * height;
  const out = Buffer.alloc(size);
  out.write('BM', 0, 'latin1');
  out.writeUInt32LE(size, 2);
  out.writeUInt32LE(54, 10);
  out.writeUInt32LE(40, 14);
  out.writeInt32LE(width, 18);
  out.writeInt32LE(height, 22);
  out.writeUInt16LE(1, 26);
  out.writeUInt16LE(24, 28);
  out.writeUInt32LE(stride * height, 34);
  out.writeInt32LE(2835, 38);  // 72 dpi
  out.writeInt32LE(2835, 42);
  for (let y = 0; y < height; y++) {
    const row = 54 + (height - 1 - y) * stride;
    for (let x = 0; x < width; x++) {
      const p = (y * width + x) * 3;
      out[row + x * 3] = rgb[p + 2];
      out[row + x * 3 + 1] = rgb[p + 1];
      out[row + x * 3 + 2] = rgb[p];
    }
  }
  return out;
}

// The size and pixels of a 24-bit bitmap written by bmp(); null for anything else.
export function read_bmp(bytes) {
  if (bytes.length < 54 || bytes.toString('latin1', 0, 2) !== 'BM' || bytes.readUInt16LE(28) !== 24) return null;
  const width = bytes.readInt32LE(18);
  const height = bytes.readInt32LE(22);
  const stride = (width * 3 + 3) & ~3;
  const rgb = new Uint8Array(width * height * 3);
  for (let y = 0; y < height; y++) {
    const row = bytes.readUInt32LE(10) + (height - 1 - y) * stride;
    for (let x = 0; x < width; x++) {
      const p = (y * width + x) * 3;
      rgb[p] = bytes[row + x * 3 + 2];
      rgb[p + 1] = bytes[row + x * 3 + 1];
      rgb[p + 2] = bytes[row + x * 3];
    }
  }
  return { width, height, depth: 24, rgb };
}
