// Shared by the probes that follow the visuals' WebGL programs: `probeWrap`
// runs `after(args, result)` behind a prototype's method, with its `this`;
// `probeOnMarkedDraw(mark, f)` calls f, with the context as `this`, at each
// draw call of a program one of whose shaders' source holds `mark`.
const probeWrap = (proto, name, after) => {
  const f = proto[name];
  proto[name] = function (...args) {
    const out = f.apply(this, args);
    after.call(this, args, out);
    return out;
  };
};
const probeOnMarkedDraw = (mark, f) => {
  const P = WebGL2RenderingContext.prototype;
  const sources = new WeakMap();
  const marked = new WeakSet();
  let program = null;
  probeWrap(P, 'shaderSource', ([shader, text]) => sources.set(shader, text));
  probeWrap(P, 'attachShader', ([p, shader]) => {
    if (sources.get(shader)?.includes(mark)) marked.add(p);
  });
  probeWrap(P, 'useProgram', ([p]) => { program = p; });
  for (const name of ['drawArrays', 'drawElements']) {
    probeWrap(P, name, function () {
      if (marked.has(program)) f.call(this);
    });
  }
};
// Where the presets draw in a worker, the page's WebGL is not theirs:
// `probeOnWorkerFrames(mark, { ready, drawing, picture })` follows the visuals
// worker's messages instead (or the hidden visuals page's, over its
// broadcast channel), calling `ready(size)` once the worker has set the
// visualizer up on a canvas of that size, `drawing()` when it starts the
// first frame of a preset whose shader text holds `mark`, and
// `picture(marked)` at each picture it answers, with whether that preset
// drew it.
const probeOnWorkerFrames = (mark, { ready = () => {}, drawing = () => {}, picture = () => {} }) => {
  const follow = (Plain) => class extends Plain {
    constructor(...args) {
      super(...args);
      this.probeMarked = new Set();
      this.addEventListener('message', ({ data }) => {
        if (data?.type === 'ready') ready(this.probeSize);
        if (data?.type === 'drawing' && this.probeMarked.has(data.id)) drawing();
        if (data?.type === 'frame') picture(this.probeMarked.has(data.id));
      });
    }

    postMessage(message, ...rest) {
      const { type, id, preset, width, height } = message ?? {};
      if (type === 'create') this.probeSize = { width, height };
      if (type === 'load' && `${preset?.warp}${preset?.comp}`.includes(mark)) this.probeMarked.add(id);
      return super.postMessage(message, ...rest);
    }
  };
  globalThis.Worker = follow(globalThis.Worker);
  globalThis.BroadcastChannel = follow(globalThis.BroadcastChannel);
};
