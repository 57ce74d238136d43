// Creating the visualizer's WebGL context holds the page's thread for most
// of a second when the GL driver draws in software, and the visualizer made
// it within its own construction, which holds the page as long again. So the
// context is made in a task of its own once the visuals are to show
// (visuals-gate.js), and the patched visualizer (patches/butterchurn.mjs)
// takes that canvas instead of making one. The software driver also builds
// the program it makes mipmaps with at the context's first mipmap, which the
// visualizer makes as it is created; that is done ahead too, in a task of
// its own.

// The visualizer's own attributes (a context asked for again on the same
// canvas is the one made first, whatever attributes the second asks for),
// with the picture kept after the task that drew it: it is shown in a later
// task, once the driver has drawn it (frame-aside.js).
export const CONTEXT_ATTRIBUTES = {
  alpha: false, antialias: false, depth: false, stencil: false, premultipliedAlpha: false, preserveDrawingBuffer: true,
};

let made_ahead = null;

export function make_drawing_context(doc = document) {
  if (made_ahead) return;
  const canvas = doc.createElement('canvas');
  if (canvas.getContext('webgl2', CONTEXT_ATTRIBUTES)) made_ahead = canvas;
}

// A mipmap of a texture of four pixels on the context made ahead.
export function make_first_mipmap() {
  const gl = made_ahead?.getContext('webgl2');
  if (!gl) return;
  const texture = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, texture);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 2, 2, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(16));
  gl.generateMipmap(gl.TEXTURE_2D);
  gl.bindTexture(gl.TEXTURE_2D, null);
  gl.deleteTexture(texture);
}

// The pieces of work done ahead, one per task, in order.
export const DRAWING_CONTEXT_STEPS = [make_drawing_context, make_first_mipmap];

// The visualizer's drawing canvas at `width` x `height`: the one made ahead
// when there is one, else a new one with its context made with the same
// attributes.
export function drawing_canvas(width, height, doc = document) {
  const canvas = made_ahead ?? doc.createElement('canvas');
  if (!made_ahead) canvas.getContext('webgl2', CONTEXT_ATTRIBUTES);
  made_ahead = null;
  canvas.width = width;
  canvas.height = height;
  return canvas;
}
