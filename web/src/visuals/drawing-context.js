// Creating the visualizer's WebGL context holds the page's thread for most
// of a second when the GL driver draws in software, and the visualizer made
// it within its own construction, which holds the page as long again. So the
// context is made in a task of its own once the visuals are to show
// (visuals-gate.js), and the patched visualizer (patches/butterchurn.mjs)
// takes that canvas instead of making one.

// The visualizer's own attributes: a context asked for again on the same
// canvas is the one made first, whatever attributes the second asks for.
export const CONTEXT_ATTRIBUTES = { alpha: false, antialias: false, depth: false, stencil: false, premultipliedAlpha: false };

let made_ahead = null;

export function make_drawing_context(doc = document) {
  if (made_ahead) return;
  const canvas = doc.createElement('canvas');
  if (canvas.getContext('webgl2', CONTEXT_ATTRIBUTES)) made_ahead = canvas;
}

// The visualizer's drawing canvas at `width` x `height`: the one made ahead
// when there is one, else a new one.
export function drawing_canvas(width, height, doc = document) {
  const canvas = made_ahead ?? doc.createElement('canvas');
  made_ahead = null;
  canvas.width = width;
  canvas.height = height;
  return canvas;
}
