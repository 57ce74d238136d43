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
