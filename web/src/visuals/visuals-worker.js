// The worker the visual presets draw in (visuals-in-worker.js). WebKit waits
// for the GL driver on the thread that shows or reads a WebGL canvas; drawn
// here, on a canvas of the worker's own, a preset's frame that takes the
// software driver minutes holds this worker only, never the page. It first
// tells whether it can draw at all (WebGL 2 on an offscreen canvas: WebKit
// gives it to one worker at a time); the visualizer's code loads when the
// page asks for it.

const can_draw = () => {
  try {
    return typeof OffscreenCanvas === 'function' && new OffscreenCanvas(1, 1).getContext('webgl2') != null;
  } catch {
    return false;
  }
};

postMessage({ type: 'can-draw', answer: can_draw() });

// Messages are handled one after the other: a preset's load ends before the
// next frame is drawn.
let drawing = null;
let queue = Promise.resolve();
const reply = (message, transfer = []) => postMessage(message, transfer);
const handle = async (message) => {
  drawing ??= (await import('./worker-drawing.js')).make_worker_drawing(reply);
  await drawing[message.type]?.(message);
};
onmessage = ({ data }) => {
  queue = queue.then(() => handle(data)).catch((e) => reply({ type: 'failed', error: String(e?.message ?? e) }));
};
