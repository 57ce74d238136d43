import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, it } from 'node:test';

import JSZip from 'jszip';
import { inflateSync } from 'node:zlib';

import { HOSTILE_SKINS, animated_cursor, gif_with_frame, region_text, small_cursor } from '../fakes/hostile-skins.js';
import { bmp } from '../../../tools/skin-gen/bmp.mjs';
import { zip } from '../../../tools/skin-gen/zip.mjs';
import { SKIN_LIMITS, check_declared } from '../../src/skins/skin-vetting.js';
import { picture_frames } from '../../src/skins/picture-frames.js';
import { rebuild_skin } from '../../src/skins/skin-rebuild.js';
import { rebuild_cursor } from '../../src/skins/skin-cursors.js';
import { rebuild_playlist_text, rebuild_region, region_polygons } from '../../src/skins/skin-texts.js';
import { png_from_rgba } from '../../src/skins/plain-files.js';

const MB = 1024 * 1024;
const shipped = (name) => readFileSync(new URL(`../../skins/${name}`, import.meta.url));

// A picture header claiming a size, with a few bytes of data after it.
function bmp_header(width, height) {
  const b = Buffer.alloc(64);
  b.write('BM', 0, 'latin1');
  b.writeUInt32LE(40, 14);
  b.writeInt32LE(width, 18);
  b.writeInt32LE(height, 22);
  b.writeUInt16LE(24, 28);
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

// The page decodes pictures; here each is "redrawn" as its format and size.
const redraw = async (bytes, { format, width, height }) => new TextEncoder().encode(`${format} ${width}x${height}`);

async function refusal(bytes) {
  try {
    await rebuild_skin(new Uint8Array(bytes), { redraw });
  } catch (e) {
    return e.message;
  }
  return null;
}

// The rebuilt skin as the player library's zip reader sees it: name -> text.
async function rebuilt(bytes) {
  const files = (await JSZip.loadAsync(await rebuild_skin(new Uint8Array(bytes), { redraw }))).files;
  const out = {};
  for (const [name, file] of Object.entries(files)) out[name] = await file.async('uint8array');
  return out;
}

describe('skin vetting', () => {
  it('rebuilds every skin the player ships, and a skin in folders and any case, from the entries the library reads', async () => {
    for (const name of ['VELMO.wsz', 'neon.wsz', 'steel.wsz', 'ember.wsz']) {
      const files = await rebuilt(shipped(name));
      assert.equal(Object.keys(files).filter((n) => n.endsWith('.PNG')).length, 15, name);
      assert.equal(new TextDecoder().decode(files['MAIN.PNG']), 'bmp 275x116');
      assert.ok(files['PLEDIT.TXT'] && files['VISCOLOR.TXT'], name);
    }
    const main = bmp(275, 116, Buffer.alloc(275 * 116 * 3, 40));
    const files = await rebuilt(zip([
      ['MySkin/main.bmp', main], ['MySkin/readme.txt', Buffer.from('hi')], ['MySkin/Normal.cur', small_cursor()],
      ['MySkin/PlEdit.txt', Buffer.from('[Text]\r\nNormal=00FF00\r\n')], ['MySkin/video.bmp', Buffer.from('not a picture')],
    ]));
    assert.deepEqual(Object.keys(files).sort(), ['MAIN.PNG', 'NORMAL.CUR', 'PLEDIT.TXT']);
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
      ['an entry the end record does not count', HOSTILE_SKINS.hidden(), /holds data its zip directory does not list/],
      ['data before the first entry', Buffer.concat([Buffer.alloc(10), zip([['MAIN.BMP', bmp(4, 4, Buffer.alloc(48))]])]),
        /not a complete zip file|does not list/],
      ['a 64-bit directory behind the end record', HOSTILE_SKINS.zip64(), /a zip in a form skins never use/],
      ['an animated cursor of 10,000 steps', HOSTILE_SKINS.cursor(), /cursor NORMAL.CUR has 10000 steps/],
      ['one of 100 frames', zip([['NORMAL.CUR', animated_cursor(100, 100)]]), /cursor NORMAL.CUR has 100 frames/],
      ['a 1 x 1 GIF screen holding a 12000 x 12000 frame', HOSTILE_SKINS.gif(), /MAIN.BMP is 12000 x 12000 pixels/],
      ['an AVIF', HOSTILE_SKINS.avif(), /MAIN.BMP is in a format skins never use/],
      ['an 8 MB REGION.TXT stored as it is', HOSTILE_SKINS.region(), /its REGION.TXT is 7813 KB/],
      ['a small REGION.TXT of 20,000 triangles', zip([['REGION.TXT', region_text(20000)]]), /REGION.TXT holds 20000 shapes/],
      // A zip of skins, a readme, a damaged main picture: nothing to show.
      ['a zip holding only a skin', zip([['Night.wsz', shipped('VELMO.wsz')]]), /holds no main window picture/],
      ['a zip holding only a readme', zip([['readme.txt', Buffer.from('hi')]]), /holds no main window picture/],
      ['a damaged main picture', zip([['MAIN.BMP', png_header(275, 116)]]), /holds no main window picture/],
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

  it('reads every frame of the picture formats skins use, and no other format', () => {
    const core = Buffer.alloc(40);
    core.write('BM', 0, 'latin1');
    core.writeUInt32LE(12, 14);
    core.writeUInt16LE(300, 18);
    core.writeUInt16LE(200, 20);
    core.writeUInt16LE(24, 24);
    // A JPEG with an application segment before its frame header, one scan.
    const jpeg = Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0, 16, ...Array(14).fill(0), 0xff, 0xc0, 0, 11, 8, 0x03, 0x20, 0x04, 0xb0,
      1, 1, 0x11, 0, 0xff, 0xda, 0, 8, 1, 1, 0, 0, 63, 0, 0x12, 0xff, 0x00, 0x34, 0xff, 0xd9]);
    const webp = Buffer.alloc(40);
    webp.write('RIFF', 0, 'latin1');
    webp.write('WEBPVP8X', 8, 'latin1');
    const cases = [
      [bmp(7, 5, Buffer.alloc(105)), { format: 'bmp', width: 7, height: 5 }],
      [bmp_header(20, -30), { format: 'bmp', width: 20, height: 30 }],
      [core, { format: 'bmp', width: 300, height: 200 }],
      [Buffer.concat([png_header(1100, 464).subarray(0, 33), Buffer.from([0, 0, 0, 0, 0x49, 0x45, 0x4e, 0x44, 0, 0, 0, 0])]), { format: 'png', width: 1100, height: 464 }],
      [png_header(1100, 464), { format: 'png', damaged: true }],
      [gif_with_frame(1, 12000), { format: 'gif', width: 1, height: 1, frames: 2, largest: 12000 }],
      [jpeg, { format: 'jpeg', width: 1200, height: 800 }],
      [webp, null],
      [Buffer.from('[Text]\r\nNormal=#00FF00\r\nCurrent=#FFFFFF\r\n'), null],
    ];
    for (const [bytes, want] of cases) {
      const got = picture_frames(new Uint8Array(bytes));
      if (want === null) {
        assert.equal(got, null);
        continue;
      }
      const { frames = 1, largest, ...rest } = want;
      for (const [key, value] of Object.entries(rest)) assert.equal(got[key], value, `${want.format} ${key}`);
      if (!want.damaged) assert.equal(got.frames.length, frames);
      if (largest) assert.equal(Math.max(...got.frames.map((f) => f.width)), largest);
    }
  });

  it('rebuilds cursors within bounds and leaves out those it cannot read', async () => {
    const cursor = small_cursor();
    assert.deepEqual(Buffer.from(rebuild_cursor('NORMAL.CUR', cursor)), cursor);
    const animation = rebuild_cursor('NORMAL.CUR', animated_cursor(8, 20));
    assert.equal(Buffer.from(animation).toString('latin1', 8, 12), 'ACON');
    assert.ok(Buffer.from(animation).includes(cursor.subarray(22)), 'the frames are kept');
    const png_inside = Buffer.from(cursor);
    png_inside.writeUInt32LE(0x474e5089, 22);
    assert.equal(rebuild_cursor('NORMAL.CUR', png_inside), null);
    assert.equal(rebuild_cursor('NORMAL.CUR', cursor.subarray(0, 100)), null);
    // The player library writes a cursor into the page's style text once for
    // every element it serves: 128 and 256 px ones are left out, and a
    // skin's cursors together are bounded.
    for (const side of [128, 256]) assert.equal(rebuild_cursor('NORMAL.CUR', small_cursor(side)), null, `${side} px`);
    assert.ok(rebuild_cursor('NORMAL.CUR', small_cursor(64)));
    const cursors = ['NORMAL', 'CLOSE', 'MIN', 'TITLEBAR', 'PNORMAL'].map((name) => [`${name}.CUR`, animated_cursor(16, 24)]);
    assert.match(await refusal(zip([['MAIN.BMP', bmp(4, 4, Buffer.alloc(48))], ...cursors])), /cursors together are far larger/);
  });

  it('writes texts that the library reads as it read the originals', () => {
    const regions = [
      '[Normal]\r\nNumPoints=4,2,3\r\nPointList=0,0 275,0 275,116 0,116, 1,1, 2,2, 5,5 6,6\r\n[WindowShade]\nNumPoints = 4\nPointList="0,0,1,0,1,1"',
      '[normal]\nnumpoints=x,3\npointlist=1 2 3 4 5 6 7\n[normal]\nnumpoints=3\npointlist=9,9,9,9,9,9',
    ];
    for (const text of regions) {
      assert.deepEqual(region_polygons(new TextDecoder().decode(rebuild_region(text))), region_polygons(text), text);
    }
    const playlist = new TextDecoder().decode(rebuild_playlist_text('[text]\nNormal=""00FF00"\nFont = \'Comic Sans\'=x\n[Other]\nNormal=1'));
    assert.equal(playlist, '[Text]\r\nnormal=""00FF00"\r\nfont="Comic Sans"\r\n');
  });

  it('draws a picture again as a plain PNG, RGB when opaque', () => {
    const rgba = Uint8Array.from([255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 128, 9, 9, 9, 0]);
    for (const [pixels, channels] of [[rgba, 4], [rgba.map((v, i) => (i % 4 === 3 ? 255 : v)), 3]]) {
      const png = Buffer.from(png_from_rgba(2, 2, pixels));
      assert.equal(png[25], channels === 4 ? 6 : 2);
      const raw = inflateSync(png.subarray(41, png.length - 16));
      const rows = [1, 2].map((y) => raw.subarray((y - 1) * (1 + 2 * channels) + 1, y * (1 + 2 * channels)));
      const back = rows.flatMap((row) => [...row]);
      const want = [...pixels].filter((_, i) => channels === 4 || i % 4 !== 3);
      assert.deepEqual(back, want);
    }
  });
});
