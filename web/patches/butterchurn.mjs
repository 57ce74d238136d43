// Our changes to butterchurn 3.0.0-beta.5, made on its bundle as it is
// bundled (build.mjs): every shader program the visualizer's parts compile as
// they are created, each of its noise textures and its first equation runners
// go through `setup_step` (src/visuals/setup-steps.js), so creating the visualizer
// can do them one per task; a preset change compiles the new preset's two
// programs aside, one per task, draws each once out of sight, and switches
// the preset in only once both are ready (`preset_change`), the old preset
// drawing meanwhile, and deletes the programs nothing draws with any more;
// a preset load overtaken by a newer one while its equations compile is
// dropped; the drawing canvas and its WebGL context may be made ahead; a resize
// no longer compiles the output program again; and a resize right after a
// preset change no longer fails.
// A text found a number of times other than expected stops the build instead
// of shipping a visualizer that sets up partly in one piece.

export const BUNDLE_PATH = /[\\/]butterchurn[\\/]dist[\\/]butterchurn\.js$/;
export const STEP = '__velSetupStep';
const PRESET_CHANGE_CALL = '__velPresetChange';
const DRAWING_CANVAS_CALL = '__velDrawingCanvas';

// The drawing canvas, with the WebGL context made ahead in a task of its
// own (src/visuals/drawing-context.js).
const DRAWING_CANVAS = [`      this.internalCanvas = document.createElement("canvas");
      this.internalCanvas.width = vizWidth;
      this.internalCanvas.height = vizHeight;
`, `      this.internalCanvas = ${DRAWING_CANVAS_CALL}(vizWidth, vizHeight);
`];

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

// Every resize compiled the output program anew (on a software renderer a
// wait the size of a preset change, at each step of the frame budget), though
// the size reaches it as a uniform at each draw: only a change between the
// sharpened and the plain program needs a compile.
const OUTPUT_RESIZE = [`  updateGlobals(opts) {
    this.textureRatio = opts.textureRatio;
    this.texsizeX = opts.texsizeX;
    this.texsizeY = opts.texsizeY;

    this.gl.deleteProgram(this.shaderProgram);
`, `  updateGlobals(opts) {
    const fxaa = this.useFXAA();
    this.textureRatio = opts.textureRatio;
    this.texsizeX = opts.texsizeX;
    this.texsizeY = opts.texsizeY;

    if (this.useFXAA() === fxaa) return;
    this.gl.deleteProgram(this.shaderProgram);
`];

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

// A preset change compiled its warp and comp programs into the renderer's
// spare shader objects within one call. Now each program is compiled on a
// view of its shader object (`Object.create`), which takes the program and
// its locations as its own properties while the object itself keeps drawing
// the outgoing preset; the switch-in copies them over. A software GL driver
// compiles its own code for a program at the program's first draw (a second
// or more, in the draw call) for the state it draws in, so each new program
// then draws once in a step of its own, where and as its first frames will
// (with blending and without, with the preset's wrapping of the picture)
// but clipped to nothing. The programs the switch-in replaces, and
// those of a change dropped before its switch-in, are deleted: nothing draws
// with them again.
const PRESET_CHANGE = [
  ['  loadPreset(preset, blendTime) {\n    this.blendPattern.createBlendPattern();',
    `  loadPreset(preset, blendTime) {
    const warpShader = Object.create(this.prevWarpShader);
    const compShader = Object.create(this.prevCompShader);
    ${PRESET_CHANGE_CALL}(this, [
      () => warpShader.updateShader(preset.warp.trim()),
      () => this.firstDrawOfWarp(warpShader, preset),
      () => compShader.updateShader(preset.comp.trim()),
      () => this.firstDrawOfComp(compShader, preset),
    ], () => this.switchToPreset(preset, blendTime, warpShader, compShader), () => {
      for (const shader of [warpShader, compShader]) {
        if (Object.hasOwn(shader, 'shaderProgram')) this.gl.deleteProgram(shader.shaderProgram);
      }
    });
  }

  drawClippedToNothing(preset, draw) {
    if (!this.mdVSFrame) return;
    const frame = { ...this.mdVSFrame, wrap: preset.baseVals.wrap };
    const { blurMins, blurMaxs } = Renderer.getBlurValues(this.mdVSFrameMixed);
    this.gl.enable(this.gl.SCISSOR_TEST);
    this.gl.scissor(0, 0, 0, 0);
    for (const blending of [true, false]) draw(blending, frame, blurMins, blurMaxs);
    this.gl.disable(this.gl.SCISSOR_TEST);
  }

  firstDrawOfWarp(shader, preset) {
    this.bindFrambufferAndSetViewport(this.targetFrameBuffer, this.texsizeX, this.texsizeY);
    this.drawClippedToNothing(preset, (blending, frame, blurMins, blurMaxs) => shader.renderQuadTexture(blending,
      this.prevTexture, this.blurTexture1, this.blurTexture2, this.blurTexture3, blurMins, blurMaxs, frame,
      this.presetEquationRunner.mdVSQAfterFrame, this.warpUVs, this.warpColor));
  }

  firstDrawOfComp(shader, preset) {
    if (this.outputFXAA) this.bindFrambufferAndSetViewport(this.compFrameBuffer, this.texsizeX, this.texsizeY);
    else this.bindFrambufferAndSetViewport(null, this.width, this.height);
    this.drawClippedToNothing(preset, (blending, frame, blurMins, blurMaxs) => shader.renderQuadTexture(blending,
      this.targetTexture, this.blurTexture1, this.blurTexture2, this.blurTexture3, blurMins, blurMaxs, frame,
      this.presetEquationRunner.mdVSQAfterFrame, this.warpColor));
  }

  switchToPreset(preset, blendTime, warpShader, compShader) {
    this.blendPattern.createBlendPattern();`],
  ['    this.warpShader.updateShader(warpText);\n    this.compShader.updateShader(compText);\n',
    `    this.gl.deleteProgram(this.warpShader.shaderProgram);
    this.gl.deleteProgram(this.compShader.shaderProgram);
    Object.assign(this.warpShader, warpShader);
    Object.assign(this.compShader, compShader);
`],
];

// A preset's equations compile to WebAssembly while the page goes on, so of
// two loads asked for in a row the older could reach the renderer last and
// replace the newer one: the player showed a preset other than the one it
// lists as current. A load now reaches the renderer only while it is still
// the latest asked for.
const OVERTAKEN_LOAD = [
  ['  async loadPreset(presetMap, blendTime = 0) {\n',
    `  async loadPreset(presetMap, blendTime = 0) {
    this.presetsAsked = (this.presetsAsked ?? 0) + 1;
    const asked = this.presetsAsked;
    const stillAsked = () => asked === this.presetsAsked;
`],
  ['      await this.loadWASMPreset(preset, blendTime);', '      await this.loadWASMPreset(preset, blendTime, stillAsked);'],
  ['  async loadWASMPreset(preset, blendTime) {', '  async loadWASMPreset(preset, blendTime, stillAsked = () => true) {'],
  ['    this.renderer.loadPreset(preset, blendTime);\n  }\n\n  loadJSPreset(',
    '    if (stillAsked()) this.renderer.loadPreset(preset, blendTime);\n  }\n\n  loadJSPreset('],
];

function expect(what, found, expected) {
  if (found !== expected) throw new Error(`butterchurn patch: ${what} is found ${found} times, not ${expected}`);
}

export function patch_butterchurn(text, step_module, context_module, compiles = COMPILES) {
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
  for (const [from, to] of [OUTPUT_RESIZE, DRAWING_CANVAS, ...PRESET_CHANGE, ...OVERTAKEN_LOAD]) {
    expect(`"${from.split('\n', 2).join('\n')}"`, out.split(from).length - 1, 1);
    out = out.replace(from, () => to);
  }
  return `import { setup_step as ${STEP}, preset_change as ${PRESET_CHANGE_CALL} } from ${JSON.stringify(step_module)};\n`
    + `import { drawing_canvas as ${DRAWING_CANVAS_CALL} } from ${JSON.stringify(context_module)};\n${out}`;
}
