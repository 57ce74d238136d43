// Our changes to butterchurn 3.0.0-beta.5, made on its bundle as it is
// bundled (build.mjs): every shader program the visualizer's parts compile as
// they are created, each of its noise textures and its first equation runners
// go through `setup_step` (src/visuals/setup-steps.js), so creating the visualizer
// can do them one per task; and a resize right after a preset change no
// longer fails.
// A text found a number of times other than expected stops the build instead
// of shipping a visualizer that sets up partly in one piece.

export const BUNDLE_PATH = /[\\/]butterchurn[\\/]dist[\\/]butterchurn\.js$/;
export const STEP = '__velSetupStep';

// The programs' compile methods called without a preset's shader text (the
// preset's own shaders compile when it loads) and how often each is called.
export const COMPILES = [
  ['this.createShader();', 14],
  ['this.createFXAAShader();', 2],
  ['this.createBorderShader();', 1],
];

// The noise textures: each is filled (`this.nTexArrX = Noise.createNoise...;`)
// and later uploaded (`this.bindTexture...(this.noiseTexX, this.nTexArrX, ...);`);
// both become one step in the upload's place, in the same order, so the
// random numbers are drawn in the same sequence.
const NOISE_FILL = /^ {4}this\.(nTexArr\w+) = (Noise\.createNoise\w+\([^)]*\));\n/gm;
const NOISE_UPLOAD = /^ {4}(this\.bindTexture(?:3D)?\(this\.\w+, this\.(nTexArr\w+), [^)]*\);)$/gm;
const NOISE_TEXTURES = 6;

// A resize redraws the last frame at the new size; between a preset change
// and the next frame there is no blended frame to redraw yet (the first
// change's values are missing), and the redraw threw, which stopped the
// player's drawing loop. The next frame draws at the new size either way.
const REDRAW = ['    if (this.frameNum > 0) {\n      this.renderToScreen();',
  '    if (this.frameNum > 0 && this.mdVSFrame && (!this.blending || this.prevMDVSFrame)) {\n      this.renderToScreen();'];

// The equation runners of the blank preset the visualizer starts with each
// fill two arrays of a million numbers.
const RUNNERS = [
  `    this.presetEquationRunner = new PresetEquationRunner(
      this.preset,
      globalVars,
      params
    );
    this.prevPresetEquationRunner = new PresetEquationRunner(
      this.prevPreset,
      globalVars,
      params
    );

    if (!this.preset.useWASM) {
      this.regVars = this.presetEquationRunner.mdVSRegs;
    }
`,
  `    ${STEP}(() => {
      this.presetEquationRunner = new PresetEquationRunner(this.preset, globalVars, params);
      if (!this.preset.useWASM) this.regVars = this.presetEquationRunner.mdVSRegs;
    });
    ${STEP}(() => {
      this.prevPresetEquationRunner = new PresetEquationRunner(this.prevPreset, globalVars, params);
    });
`];

function expect(what, found, expected) {
  if (found !== expected) throw new Error(`butterchurn patch: ${what} is found ${found} times, not ${expected}`);
}

export function patch_butterchurn(text, step_module, compiles = COMPILES) {
  let out = text;
  for (const [call, expected] of compiles) {
    const parts = out.split(call);
    expect(`"${call}"`, parts.length - 1, expected);
    out = parts.join(`${STEP}(() => ${call.slice(0, -1)});`);
  }
  const fills = new Map();
  out = out.replace(NOISE_FILL, (_, array, fill) => {
    fills.set(array, fill);
    return '';
  });
  expect('a noise texture\'s fill', fills.size, NOISE_TEXTURES);
  let uploads = 0;
  out = out.replace(NOISE_UPLOAD, (line, upload, array) => {
    if (!fills.has(array)) return line;
    uploads++;
    return `    ${STEP}(() => { this.${array} = ${fills.get(array)}; ${upload} });`;
  });
  expect('a noise texture\'s upload', uploads, NOISE_TEXTURES);
  const [runners, stepped_runners] = RUNNERS;
  expect('the blank preset\'s equation runners', out.split(runners).length - 1, 1);
  out = out.replace(runners, stepped_runners);
  const [redraw, guarded] = REDRAW;
  expect('the redraw at a new size', out.split(redraw).length - 1, 1);
  out = out.replace(redraw, guarded);
  return `import { setup_step as ${STEP} } from ${JSON.stringify(step_module)};\n${out}`;
}
