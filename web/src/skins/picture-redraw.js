// A skin picture decoded by the web view and drawn again as a plain PNG.
// It is handed here only once its structure has been read and every frame
// found within the limits (picture-frames.js), so the decoder's canvas is
// bounded; a decoder that still answers another size is not trusted.
import { png_from_rgba } from './plain-files.js';

const TYPES = { bmp: 'image/bmp', png: 'image/png', gif: 'image/gif', jpeg: 'image/jpeg' };

// The picture's pixels as a PNG, or null when the web view cannot decode it
// (the player library leaves such a picture out as well).
export async function redraw_picture(bytes, { format, width, height }) {
  let bitmap;
  try {
    bitmap = await createImageBitmap(new Blob([bytes], { type: TYPES[format] }));
  } catch {
    return null;
  }
  try {
    if (bitmap.width !== width || bitmap.height !== height) return null;
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d', { willReadFrequently: true });
    context.drawImage(bitmap, 0, 0);
    const pixels = context.getImageData(0, 0, width, height).data;
    canvas.width = 0;
    return png_from_rgba(width, height, pixels);
  } finally {
    bitmap.close();
  }
}
