// Little- and big-endian readers over a skin file's bytes, and its names'
// bytes as Latin-1 text. Past the end a byte reads as 0.
export const u16 = (b, at) => (b[at] | (b[at + 1] << 8)) >>> 0;
export const u32 = (b, at) => (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24)) >>> 0;
export const i32 = (b, at) => u32(b, at) | 0;
export const u16be = (b, at) => ((b[at] << 8) | b[at + 1]) >>> 0;
export const u32be = (b, at) => ((b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]) >>> 0;

export function latin1(bytes, at, length) {
  let text = '';
  for (let i = 0; i < length; i++) text += String.fromCharCode(bytes[at + i]);
  return text;
}

// A writer of little-endian fields into a buffer it grows.
export class ByteWriter {
  constructor(size = 1024) {
    this.bytes = new Uint8Array(size);
    this.length = 0;
  }

  room(n) {
    if (this.length + n <= this.bytes.length) return;
    const grown = new Uint8Array(Math.max(this.bytes.length * 2, this.length + n));
    grown.set(this.bytes.subarray(0, this.length));
    this.bytes = grown;
  }

  u8(v) {
    this.room(1);
    this.bytes[this.length++] = v;
    return this;
  }

  u16(v) {
    return this.u8(v & 0xff).u8((v >>> 8) & 0xff);
  }

  u32(v) {
    return this.u16(v & 0xffff).u16((v >>> 16) & 0xffff);
  }

  u32be(v) {
    return this.u8((v >>> 24) & 0xff).u8((v >>> 16) & 0xff).u8((v >>> 8) & 0xff).u8(v & 0xff);
  }

  text(s) {
    for (let i = 0; i < s.length; i++) this.u8(s.charCodeAt(i) & 0xff);
    return this;
  }

  put(part) {
    this.room(part.length);
    this.bytes.set(part, this.length);
    this.length += part.length;
    return this;
  }

  done() {
    return this.bytes.slice(0, this.length);
  }
}
