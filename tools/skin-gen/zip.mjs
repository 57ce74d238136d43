// Zip archives with deflated entries in a fixed order and a fixed date, so
// that the same files give the same archive.
import { deflateRawSync, inflateRawSync } from 'node:zlib';
import { crc32 } from '../../web/src/skins/crc32.js';

// 2024-01-01 00:00:00 in the archive's DOS form.
const DOS_TIME = 0;
const DOS_DATE = ((2024 - 1980) << 9) | (1 << 5) | 1;

// The fields a local header and a central directory entry share, from the
// version needed to extract to the name's length.
function entry_fields(out, at, { crc, packed, size, name_length, method }) {
  out.writeUInt16LE(20, at);
  out.writeUInt16LE(0, at + 2);
  out.writeUInt16LE(method, at + 4);
  out.writeUInt16LE(DOS_TIME, at + 6);
  out.writeUInt16LE(DOS_DATE, at + 8);
  out.writeUInt32LE(crc, at + 10);
  out.writeUInt32LE(packed, at + 14);
  out.writeUInt32LE(size, at + 18);
  out.writeUInt16LE(name_length, at + 22);
}

// entries: [[name, bytes], ...]
export function zip(entries) {
  return zip_packed(entries.map(([name, bytes]) => ({
    name, packed: deflateRawSync(bytes, { level: 9, memLevel: 9 }), size: bytes.length, crc: crc32(bytes),
  })));
}

// entries: [{ name, packed, size, crc, method }], each stored as given:
// `packed` is the entry's data as it lies in the archive (deflated unless
// `method` is 0), `size` and `crc` what the archive says of it unpacked.
export function zip_packed(entries) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const { name, packed, size, crc = 0, method = 8 } of entries) {
    const file_name = Buffer.from(name, 'latin1');
    const fields = { crc, packed: packed.length, size, name_length: file_name.length, method };
    const local = Buffer.alloc(30 + file_name.length);
    local.writeUInt32LE(0x04034b50, 0);
    entry_fields(local, 4, fields);
    file_name.copy(local, 30);
    const central = Buffer.alloc(46 + file_name.length);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    entry_fields(central, 6, fields);
    central.writeUInt32LE(offset, 42);
    file_name.copy(central, 46);
    locals.push(local, packed);
    centrals.push(central);
    offset += local.length + packed.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

// The entries of an archive written by zip(), in order, as [name, bytes].
export function unzip(archive) {
  const end = archive.length - 22;
  const count = archive.readUInt16LE(end + 10);
  let at = archive.readUInt32LE(end + 16);
  const entries = [];
  for (let i = 0; i < count; i++) {
    const name_length = archive.readUInt16LE(at + 28);
    const local = archive.readUInt32LE(at + 42);
    const size = archive.readUInt32LE(at + 20);
    const name = archive.toString('latin1', at + 46, at + 46 + name_length);
    const data_at = local + 30 + archive.readUInt16LE(local + 26) + archive.readUInt16LE(local + 28);
    entries.push([name, inflateRawSync(archive.subarray(data_at, data_at + size))]);
    at += 46 + name_length;
  }
  return entries;
}
