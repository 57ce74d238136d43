// Our change to butterchurn 3.0.0-beta.5, made on its bundle as it is bundled
// (build.mjs): every shader program the visualizer's parts compile as they
// are created goes through `shader_step` (src/shader-steps.js), so creating
// the visualizer can compile them one per task. A call found a number of
// times other than expected stops the build instead of shipping a visualizer
// that compiles some programs in one piece.

export const BUNDLE_PATH = /[\\/]butterchurn[\\/]dist[\\/]butterchurn\.js$/;
export const STEP = '__velShaderStep';

// The programs' compile methods called without a preset's shader text (the
// preset's own shaders compile when it loads) and how often each is called.
export const COMPILES = [
  ['this.createShader();', 14],
  ['this.createFXAAShader();', 2],
  ['this.createBorderShader();', 1],
];

export function patch_butterchurn(text, step_module, compiles = COMPILES) {
  let out = text;
  for (const [call, expected] of compiles) {
    const parts = out.split(call);
    if (parts.length - 1 !== expected) {
      throw new Error(`butterchurn patch: "${call}" is found ${parts.length - 1} times, not ${expected}`);
    }
    out = parts.join(`${STEP}(() => ${call.slice(0, -1)});`);
  }
  return `import { shader_step as ${STEP} } from ${JSON.stringify(step_module)};\n${out}`;
}
