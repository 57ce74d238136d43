// The visualizer's script was written for a page: it keeps its equation
// helpers on `window`, makes its text canvas with `document` and decodes its
// textures' pictures (data addresses) with `Image`. In the worker that draws
// it (visuals-worker.js) the worker's own global stands for the window, an
// offscreen canvas for the page's canvas, and a decoded bitmap for the
// picture, handed to WebGL in its place. Imported before the visualizer, so
// these exist when its script runs.

// A picture from a data address, decoded aside; `onload` is called once
// `bitmap` holds it. A picture that cannot be decoded never loads, as on a
// page: the visualizer then draws with its default texture.
class WorkerImage {
  bitmap = null;
  onload = null;

  set src(address) {
    const comma = address.indexOf(',');
    const head = address.slice(0, comma);
    if (!head.startsWith('data:') || !head.endsWith(';base64')) return;
    const bytes = Uint8Array.from(atob(address.slice(comma + 1)), (c) => c.charCodeAt(0));
    createImageBitmap(new Blob([bytes], { type: head.slice(5, -7) })).then((bitmap) => {
      this.bitmap = bitmap;
      this.onload?.();
    }, () => {});
  }
}

globalThis.window ??= globalThis;
globalThis.document ??= { createElement: () => new OffscreenCanvas(1, 1) };
globalThis.Image ??= WorkerImage;

// WebGL takes the decoded bitmap where the visualizer hands it the picture.
const texture_upload = WebGL2RenderingContext.prototype.texImage2D;
WebGL2RenderingContext.prototype.texImage2D = function (...args) {
  const last = args.length - 1;
  if (args[last] instanceof WorkerImage) args[last] = args[last].bitmap;
  return texture_upload.apply(this, args);
};
