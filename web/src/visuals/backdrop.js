// The animated backdrop behind the player windows: an aurora, a starfield,
// clouds or water in the skin's colours, moving with the music. Each scene
// draws into one small picture out of the page, the stage's size times the
// scene's factor, at most one frame every 32 ms, smaller still when the frame
// budget (frame-budget.js) finds its frames long. The page shows that picture
// only where the stage is bare: a canvas of its own over each part no window,
// cover well or library covers, so its frames repaint nothing under them, and
// together the canvases show one picture. Every frame that changes what the
// page shows costs the web view a redraw of the window, however few pixels
// change, so the slivers between windows laid side by side are left out, and
// no frame of the page's clock is taken while no part can be seen. It moves
// whether or not a song plays: without sound it drifts at its quiet pace.
// Nothing advances or draws while the visibility function says no (mini
// mode, full-screen visuals), and the loop ends while the mode is "off".

import { page_clock } from '../frames/page-frames.js';
import { page_box } from '../layout/page-box.js';
import { make_frame_budget } from './frame-budget.js';
import { bounds_of, roomy_parts } from './uncovered.js';

const BACKDROP_MODES = ['aurora', 'stars', 'clouds', 'water'];
const DEFAULT_PALETTE = { dark: [0, 0, 0], mid: [28, 28, 38], light: [66, 67, 116], text: [1, 240, 58] };
const SCALE = { aurora: 0.35, stars: 0.5, clouds: 0.25, water: 0.12 };
const FRAME_GAP_MS = 32;
const BINS = 512;
const BLACK = [0, 0, 0];
const WHITE = [255, 255, 255];
// What hides the backdrop: the player's windows, the cover well, the library.
const COVERS = '#webamp .window, #vel-art, #lib';
// The narrowest part of the stage the backdrop shows in, in page pixels.
const PART_SIDE = 16;

const mix = (a, b, k) => a.map((v, i) => v + (b[i] - v) * k);
const rgba = (c, alpha = 1) => `rgba(${c.map((v) => Math.round(v)).join(',')},${alpha})`;
const mean = (freq, from, to) => {
  let sum = 0;
  for (let i = from; i <= to; i++) sum += freq[i];
  return sum / (to - from + 1) / 255;
};

export class BackdropScene {
  // `analyser()` answers the audio engine's analyser or null; `visible()`
  // whether the backdrop may draw now.
  constructor(stage, analyser, visible, { random = Math.random, doc = document } = {}) {
    this.analyser = analyser;
    this.visible = visible;
    this.random = random;
    this.doc = doc;
    this.stage = stage;
    // The whole scene at its low resolution, never in the page.
    this.canvas = doc.createElement('canvas');
    this.ctx = this.canvas.getContext('2d');
    // What the page shows of it: one canvas per uncovered part.
    this.holder = doc.createElement('div');
    this.holder.id = 'vel-backdrop';
    stage.prepend(this.holder);
    this.shown = [];
    this.mode = 'off';
    this.t = 0;
    this.pal = DEFAULT_PALETTE;
    this.freq = new Uint8Array(BINS);
    this.level = 0;
    this.bass = 0;
    this.bassAvg = 0.2;
    this.kick = 0;
    this.stars = null;
    this.blobs = null;
    this.rings = [];
    this.img = null;
    this.loop = null;
    this.last = null;
    // The parts of the stage no cover hides, wide enough to show the scene,
    // in the page's pixels.
    this.parts = [];
    this.budget = make_frame_budget({ budget_ms: 8, scale: 1, min_scale: 0.25, max_fps: 1000 / FRAME_GAP_MS });
    doc.defaultView?.addEventListener('resize', () => this.loop?.wake());
  }

  setPalette(palette) {
    this.pal = palette ?? DEFAULT_PALETTE;
  }

  setMode(mode) {
    this.mode = BACKDROP_MODES.includes(mode) ? mode : 'off';
    this.holder.hidden = this.mode === 'off';
    this.budget.restart();
    this.follow_loop();
  }

  follow_loop() {
    const wanted = this.mode !== 'off';
    if (wanted && this.loop == null) {
      this.last = null;
      this.loop = page_clock().add({ fps: () => 1000 / FRAME_GAP_MS, wants: () => this.wants(), draw: (t) => this.tick(t) });
    } else if (!wanted && this.loop != null) {
      this.loop.remove();
      this.loop = null;
    }
  }

  // A frame is wanted while some of the backdrop can be seen.
  wants() {
    if (!this.visible()) return false;
    this.find_parts();
    // No canvas stays behind under a window that now covers its part.
    if (this.parts.length === 0) this.show_parts(null);
    return this.parts.length > 0;
  }

  find_parts() {
    const covers = [...this.doc.querySelectorAll(COVERS)].map((el) => page_box(el));
    this.parts = roomy_parts(this.stage.getBoundingClientRect(), covers, PART_SIDE);
  }

  tick(now) {
    if (this.last != null && (now - this.last < FRAME_GAP_MS || !this.budget.due(now))) return;
    const dt = this.last == null ? 0 : Math.min(0.1, (now - this.last) / 1000);
    this.last = now;
    const start = performance.now();
    this.step(dt);
    this.budget.drew(start, performance.now());
  }

  // One frame of `dt` seconds of the current scene, drawn where it shows.
  step(dt) {
    this.t += dt;
    this.listen(dt);
    const stage = this.stage.getBoundingClientRect();
    this.fit(stage);
    const { ctx } = this;
    const drawn = this.picture_parts(stage);
    ctx.save();
    ctx.beginPath();
    for (const r of drawn) ctx.rect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    ctx.clip();
    this[`draw_${this.mode}`](dt, bounds_of(drawn));
    ctx.restore();
    this.show_parts(stage);
  }

  // The uncovered parts in the picture's pixels, widened to whole pixels.
  picture_parts(stage) {
    if (!stage.width || !stage.height) return [];
    const kx = this.canvas.width / stage.width;
    const ky = this.canvas.height / stage.height;
    return this.parts.map((r) => ({
      left: Math.max(0, Math.floor((r.left - stage.left) * kx)),
      top: Math.max(0, Math.floor((r.top - stage.top) * ky)),
      right: Math.min(this.canvas.width, Math.ceil((r.right - stage.left) * kx)),
      bottom: Math.min(this.canvas.height, Math.ceil((r.bottom - stage.top) * ky)),
    }));
  }

  // Shows each uncovered part in a canvas placed over just that part, holding
  // the picture's pixels there, so neighbouring parts join into one scene.
  // Canvases are kept from frame to frame and moved, sized, made or dropped
  // as the parts change; `stage` null drops them all.
  show_parts(stage) {
    const parts = stage?.width && stage.height ? this.parts : [];
    const kx = stage ? this.canvas.width / stage.width : 0;
    const ky = stage ? this.canvas.height / stage.height : 0;
    parts.forEach((r, i) => {
      const canvas = this.shown[i] ?? this.add_part_canvas();
      const from = {
        x: (r.left - stage.left) * kx, y: (r.top - stage.top) * ky, w: (r.right - r.left) * kx, h: (r.bottom - r.top) * ky,
      };
      const w = Math.max(1, Math.ceil(from.w));
      const h = Math.max(1, Math.ceil(from.h));
      if (canvas.width !== w) canvas.width = w;
      if (canvas.height !== h) canvas.height = h;
      const place = `left:${r.left - stage.left}px;top:${r.top - stage.top}px;width:${r.right - r.left}px;height:${r.bottom - r.top}px`;
      if (canvas.dataset.place !== place) {
        canvas.dataset.place = place;
        canvas.style.cssText = place;
      }
      const part = canvas.getContext('2d');
      part.globalCompositeOperation = 'copy';
      part.drawImage(this.canvas, from.x, from.y, from.w, from.h, 0, 0, w, h);
    });
    for (const canvas of this.shown.splice(parts.length)) canvas.remove();
  }

  add_part_canvas() {
    const canvas = this.doc.createElement('canvas');
    this.holder.append(canvas);
    this.shown.push(canvas);
    return canvas;
  }

  listen(dt) {
    const analyser = this.analyser();
    let bass = 0;
    let level = 0;
    if (analyser) {
      const n = Math.min(BINS, analyser.frequencyBinCount || BINS);
      analyser.getByteFrequencyData(n === BINS ? this.freq : this.freq.subarray(0, n));
      bass = mean(this.freq, 2, 7);
      level = mean(this.freq, 2, 199);
    }
    this.level += (level - this.level) * Math.min(1, dt * 6);
    this.bass += (bass - this.bass) * Math.min(1, dt * 12);
    if (this.bass > 0.55 && this.bass > this.bassAvg * 1.25 && this.kick < 0.2) this.kick = 1;
    this.bassAvg += (this.bass - this.bassAvg) * Math.min(1, dt * 1.5);
    this.kick *= 0.05 ** dt;
  }

  fit(box) {
    const k = SCALE[this.mode] * this.budget.scale;
    const w = Math.max(16, Math.round(box.width * k));
    const h = Math.max(16, Math.round(box.height * k));
    if (w === this.canvas.width && h === this.canvas.height) return;
    this.canvas.width = w;
    this.canvas.height = h;
    this.stars = null;
    this.blobs = null;
    this.img = null;
  }

  draw_aurora() {
    const { ctx, pal, t } = this;
    const { width: W, height: H } = this.canvas;
    const B = mix(pal.dark, BLACK, 0.6);
    const sky = ctx.createLinearGradient(0, 0, 0, H);
    sky.addColorStop(0, rgba(mix(B, pal.mid, 0.25)));
    sky.addColorStop(1, rgba(B));
    ctx.globalCompositeOperation = 'source-over';
    ctx.fillStyle = sky;
    ctx.fillRect(0, 0, W, H);
    ctx.globalCompositeOperation = 'lighter';
    const c = Math.min(0.9, 0.22 + this.level * 0.4 + this.kick * 0.2);
    [pal.text, pal.light, mix(pal.light, pal.text, 0.5)].forEach((colour, u) => {
      // Every strip of a curtain has the same gradient, stretched to its own
      // height: one gradient over a unit square, placed by the transform.
      const g = ctx.createLinearGradient(0, 0, 0, 1);
      g.addColorStop(0, rgba(colour, 0));
      g.addColorStop(0.85, rgba(colour, c));
      g.addColorStop(1, rgba(colour, 0));
      ctx.fillStyle = g;
      const line = H * (0.3 + 0.17 * u);
      for (let x = 0; x < W; x += 3) {
        const v = x / W;
        const edge = line + Math.sin(5 * v + t * (0.3 + 0.13 * u) + u) * 0.08 * H
          + Math.sin(13 * v - 0.7 * t + 2 * u) * 0.025 * H;
        const top = edge - H * (0.18 + 0.1 * Math.sin(7 * v + 0.5 * t + u));
        // Whole pixels keep the fill on the renderer's fast path.
        const y = Math.round(top);
        ctx.setTransform(3, 0, 0, Math.round(edge + 4) - y, x, y);
        ctx.fillRect(0, 0, 1, 1);
      }
    });
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalCompositeOperation = 'source-over';
  }

  draw_stars(dt) {
    const { ctx, pal } = this;
    const { width: W, height: H } = this.canvas;
    const r = () => this.random() * 2 - 1;
    this.stars ??= Array.from({ length: 380 }, () => ({ x: r(), y: r(), z: this.random() }));
    ctx.fillStyle = rgba(mix(pal.dark, BLACK, 0.7), 0.55);
    ctx.fillRect(0, 0, W, H);
    const far = rgba(mix(pal.light, WHITE, 0.55));
    for (const s of this.stars) {
      s.z -= (0.06 + this.level * 0.35 + this.kick * 0.6) * dt;
      if (s.z <= 0.02) Object.assign(s, { x: r(), y: r(), z: 1 });
      const px = W / 2 + (s.x / s.z) * (W / 2);
      const py = H / 2 + (s.y / s.z) * (H / 2);
      if (px < 0 || py < 0 || px >= W || py >= H) {
        s.z = 1;
        continue;
      }
      const bright = Math.min(1, 0.25 + (1 - s.z) * 1.6);
      const side = Math.max(1, (1 - s.z) * 2.6);
      ctx.globalAlpha = bright;
      ctx.fillStyle = bright > 0.8 ? rgba(pal.text) : far;
      ctx.fillRect(px, py, side, side);
    }
    ctx.globalAlpha = 1;
  }

  draw_clouds(dt) {
    const { ctx, pal } = this;
    const { width: W, height: H } = this.canvas;
    const big = Math.max(W, H);
    this.blobs ??= Array.from({ length: 14 }, () => ({
      x: this.random() * W,
      y: this.random() * H,
      r: (0.15 + this.random() * 0.3) * big,
      speed: 3 + this.random() * 8,
      k: this.random(),
    }));
    ctx.globalCompositeOperation = 'source-over';
    ctx.fillStyle = rgba(mix(pal.dark, pal.mid, 0.3));
    ctx.fillRect(0, 0, W, H);
    ctx.globalCompositeOperation = 'lighter';
    const alpha = 0.05 + this.level * 0.16 + this.kick * 0.08;
    for (const b of this.blobs) {
      b.x += b.speed * dt * (1 + 2 * this.level);
      if (b.x - b.r > W) {
        b.x = -b.r;
        b.y = this.random() * H;
      }
      const colour = b.k > 0.7 ? pal.text : b.k > 0.35 ? pal.light : mix(pal.mid, pal.light, 0.6);
      const g = ctx.createRadialGradient(b.x, b.y, 0, b.x, b.y, b.r);
      g.addColorStop(0, rgba(colour, alpha));
      g.addColorStop(1, rgba(colour, 0));
      ctx.fillStyle = g;
      ctx.fillRect(b.x - b.r, b.y - b.r, b.r * 2, b.r * 2);
    }
    ctx.globalCompositeOperation = 'source-over';
  }

  // Water is worked out pixel by pixel, so only within `area` (canvas pixels).
  draw_water(dt, area) {
    const { ctx, pal, t } = this;
    const { width: W, height: H } = this.canvas;
    if (!area) return;
    if (this.kick > 0.95 && this.rings.length < 6) {
      this.rings.push({ x: this.random() * W, y: this.random() * H, age: 0 });
    }
    for (const ring of this.rings) ring.age += dt;
    this.rings = this.rings.filter((ring) => ring.age < 3);
    this.img ??= ctx.createImageData(W, H);
    const px = this.img.data;
    const D = mix(pal.dark, pal.mid, 0.4);
    const L = mix(pal.light, pal.text, 0.35);
    const gain = 0.55 + this.level * 0.8;
    const cx = 0.5 * W;
    const cy = 0.6 * H;
    for (let y = area.top; y < area.bottom; y++) {
      for (let x = area.left; x < area.right; x++) {
        let d = Math.sin(0.19 * x + 1.1 * t) + Math.sin(0.23 * y - 0.9 * t)
          + Math.sin(0.13 * (x + y) + 0.7 * t) + Math.sin(0.2 * Math.hypot(x - cx, y - cy) - 1.6 * t);
        for (const ring of this.rings) {
          const g = Math.hypot(x - ring.x, y - ring.y) - ring.age * 30;
          if (Math.abs(g) < 6) d += Math.cos(g) * 1.6 * (1 - ring.age / 3);
        }
        const v = Math.min(1, Math.max(0, (d / 4) * 0.5 + 0.5)) ** 3 * gain;
        const at = (y * W + x) * 4;
        for (let i = 0; i < 3; i++) px[at + i] = Math.min(255, Math.max(0, D[i] + (L[i] - D[i]) * v));
        px[at + 3] = 255;
      }
    }
    ctx.putImageData(this.img, 0, 0, area.left, area.top, area.right - area.left, area.bottom - area.top);
  }
}
