// The visualizer as the visuals worker runs it (visuals-worker.js): it draws
// on a canvas of the worker's own, and each frame goes to the page as a
// picture, so a frame the GL driver takes minutes over holds the worker
// alone. The page keeps the sound: each frame asks with the analysers' bytes,
// which the visualizer takes as its audio levels.
import './worker-globals.js';
import butterchurn from 'butterchurn';
import { gl_renderer_name } from './gl-renderer.js';
import { predicted_frame_ms, probe_cost } from './cost-probe.js';
import { make_frame_aside } from './frame-aside.js';

const inert_node = () => ({ connect() {}, disconnect() {} });
// The visualizer reads the sound's rate from its audio context and makes its
// analysers there; here the page's analysers stand in, and this context only
// tells the rate.
const audio_context_stand_in = (sample_rate) => ({
  sampleRate: sample_rate, createDelay: inert_node, createAnalyser: inert_node, createChannelSplitter: inert_node,
});

const quiet = () => new Uint8Array(1024).fill(128);

// The picture just drawn, as pixels with the top row first (GL reads the
// bottom row first).
export function read_pixels(gl, width, height) {
  const stride = width * 4;
  const rows = new Uint8Array(stride * height);
  gl.bindFramebuffer(gl.FRAMEBUFFER, null);
  gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, rows);
  const pixels = new Uint8Array(rows.length);
  for (let y = 0; y < height; y++) pixels.set(rows.subarray((height - 1 - y) * stride, (height - y) * stride), y * stride);
  return pixels;
}

// Answers the handlers of the page's messages; `reply(message, transfer)`
// answers the page.
export function make_worker_drawing(reply) {
  let visualizer = null;
  let output = null;
  // The latest preset load asked for, and the one drawing.
  let asked = null;
  let drawing = null;
  let first_frame_of = null;
  let told_failure = false;
  // Whether each frame goes out as pixels rather than a bitmap: a bitmap
  // cannot leave the web process (host-link.js).
  let as_pixels = false;
  // The visualizer draws into a new texture at each new size and never
  // deletes the one it leaves.
  const resize = (width, height) => {
    const renderer = visualizer.renderer;
    const left = renderer?.targetTexture;
    output.width = width;
    output.height = height;
    visualizer.setRendererSize(width, height);
    if (left && renderer.targetTexture !== left) visualizer.gl.deleteTexture(left);
  };
  const draw = (levels) => {
    try {
      visualizer.render({ audioLevels: levels });
    } catch (e) {
      // A preset whose code fails on odd sound data skips that frame.
      if (!told_failure) reply({ type: 'note', text: `a visual preset failed to draw a frame: ${e}` });
      told_failure = true;
    }
  };
  const threads = navigator.hardwareConcurrency ?? 1;
  // The cost of the preset just switched in, drawn small on silence;
  // measured again when its frame at the size `smallest` would last over
  // `limit_ms`.
  const cost = ({ smallest, limit_ms }) => {
    const gl = visualizer.gl;
    const aside = make_frame_aside(gl);
    return probe_cost({
      draw: () => {
        draw({ timeByteArray: quiet(), timeByteArrayL: quiet(), timeByteArrayR: quiet() });
        aside.hand_over();
      },
      drawn: () => new Promise((resolve) => {
        let wait = 1;
        const ask = () => {
          if (aside.drawn()) resolve();
          else setTimeout(ask, (wait = Math.min(50, wait * 2)));
        };
        setTimeout(ask, 0);
      }),
      resize,
      clip: (on) => {
        if (on) {
          gl.enable(gl.SCISSOR_TEST);
          gl.scissor(0, 0, 0, 0);
        } else gl.disable(gl.SCISSOR_TEST);
      },
      width: output.width,
      height: output.height,
      over: (found) => predicted_frame_ms(found, smallest.width, smallest.height, threads) > limit_ms,
    });
  };
  return {
    create({ width, height, sample_rate, opts, pixels }) {
      const t = performance.now();
      as_pixels = pixels === true;
      output = new OffscreenCanvas(width, height);
      visualizer = butterchurn.createVisualizer(audio_context_stand_in(sample_rate), output, opts);
      reply({ type: 'ready', renderer: gl_renderer_name(visualizer.gl), setup_ms: performance.now() - t });
    },
    size({ width, height }) {
      resize(width, height);
    },
    async load({ id, preset, blend, probe }) {
      asked = id;
      const t = performance.now();
      try {
        await visualizer.loadPreset(preset, blend);
      } catch (e) {
        reply({ type: 'load-failed', id, error: String(e) });
        return;
      }
      // A load overtaken by a newer one never switches in.
      if (asked !== id) return;
      const ms = performance.now() - t;
      drawing = id;
      // The preset's first drawing, the probe of its cost, is told before it
      // begins: on a renderer in trouble it may take long.
      first_frame_of = id;
      reply({ type: 'drawing', id });
      reply({ type: 'loaded', id, ms, cost: probe ? await cost(probe) : null, threads });
    },
    title({ text }) {
      visualizer.launchSongTitleAnim(text);
    },
    frame({ levels }) {
      if (first_frame_of !== drawing) {
        first_frame_of = drawing;
        reply({ type: 'drawing', id: drawing });
      }
      const t = performance.now();
      draw(levels);
      if (as_pixels) {
        const pixels = read_pixels(visualizer.gl, output.width, output.height);
        reply({ type: 'frame', id: drawing, ms: performance.now() - t, pixels, width: output.width, height: output.height }, [pixels.buffer]);
        return;
      }
      const picture = output.transferToImageBitmap();
      reply({ type: 'frame', id: drawing, ms: performance.now() - t, picture }, [picture]);
    },
  };
}
