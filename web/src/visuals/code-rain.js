// Code Rain: columns of glyphs falling at the music's pace, faster and
// brighter with the bass, with a green flash and fresh columns on each beat.
// Only the rows a column's head passed in a frame are drawn; the rest fades
// under a translucent black cover. It draws on the page's frame clock whether
// or not a song plays (without sound the columns fall at their own pace), at
// most 30 frames a second when the page draws in software; the frame budget
// (frame-budget.js) lowers the drawing size when frames run long.

import { page_clock, rate } from '../frames/page-frames.js';
import { make_frame_budget } from './frame-budget.js';

const RAIN_GLYPHS = Array.from({ length: 0xff9d - 0xff66 + 1 }, (_, i) => String.fromCharCode(0xff66 + i))
  .concat(Array.from('0123456789Z:.=*+-<>\u00A6'));
const FONTS = '"MS Gothic", "Yu Gothic", "Consolas", "IPAGothic", monospace';
const BINS = 1024;
const FIXED_LEVELS = { bass: 0.2, overall: 0.3, high: 0.2 };
const BANDS = [[2, 6], [2, 179], [90, 399]];
const HIT_GAP_MS = 180;

const band_mean = (freq, [from, to]) => {
  let sum = 0;
  for (let i = from; i <= to; i++) sum += freq[i];
  return sum / (to - from + 1) / 255;
};

// `analyser()` answers the audio engine's analyser or null; `random` is the
// browser's unless given.
export class CodeRain {
  constructor(analyser, { random = Math.random } = {}) {
    this.analyser = analyser;
    this.random = random;
    this.canvas = document.createElement('canvas');
    this.canvas.className = 'code-rain';
    this.ctx = this.canvas.getContext('2d');
    this.cols = [];
    this.cell = 18;
    this.freq = new Uint8Array(BINS);
    this.peaks = [0.05, 0.05, 0.05];
    this.bassAvg = 0.2;
    this.lastHit = 0;
    this.flash = 0;
    this.loop = null;
    this.last = null;
    this.budget = make_frame_budget({ budget_ms: 12, scale: 1, min_scale: 0.5, max_fps: 60 });
  }

  get running() {
    return this.loop != null;
  }

  start(parent) {
    if (this.canvas.parentNode !== parent) parent.appendChild(this.canvas);
    if (this.running) return;
    this.last = null;
    this.loop = page_clock().add({ fps: rate(30), draw: (t) => this.tick(t) });
  }

  stop() {
    this.loop?.remove();
    this.loop = null;
    this.canvas.remove();
  }

  glyph() {
    return RAIN_GLYPHS[Math.floor(this.random() * RAIN_GLYPHS.length)];
  }

  fresh_column(rows, at_fit) {
    return {
      y: at_fit ? this.random() * rows : -this.random() * rows * 0.5,
      speed: 6 + this.random() * 14,
      len: 6 + Math.floor(this.random() * 22),
      chars: Array.from({ length: rows + 40 }, () => this.glyph()),
    };
  }

  fit() {
    const box = this.canvas.getBoundingClientRect();
    const ratio = (globalThis.devicePixelRatio || 1) * this.budget.scale;
    const w = Math.max(1, Math.round(box.width * ratio));
    const h = Math.max(1, Math.round(box.height * ratio));
    if (w === this.canvas.width && h === this.canvas.height && this.cols.length) return;
    this.canvas.width = w;
    this.canvas.height = h;
    this.cell = Math.max(12, Math.round(Math.min(26, Math.max(14, box.height / 34)) * ratio));
    const rows = Math.ceil(h / this.cell);
    this.cols = Array.from({ length: Math.ceil(w / this.cell) }, () => this.fresh_column(rows, true));
    this.ctx.fillStyle = '#000';
    this.ctx.fillRect(0, 0, w, h);
  }

  levels() {
    const analyser = this.analyser();
    if (!analyser) return FIXED_LEVELS;
    const n = Math.min(BINS, analyser.frequencyBinCount || BINS);
    const view = n === BINS ? this.freq : this.freq.subarray(0, n);
    analyser.getByteFrequencyData(view);
    const [bass, overall, high] = BANDS.map((band, i) => {
      const value = band_mean(this.freq, band);
      this.peaks[i] = Math.max(value, this.peaks[i] * 0.997, 0.02);
      return Math.min(1, value / this.peaks[i]);
    });
    return { bass, overall, high };
  }

  tick(t) {
    if (!this.budget.due(t)) return;
    const start = performance.now();
    this.draw(t);
    this.budget.drew(start, performance.now());
  }

  draw(t) {
    const dt = this.last == null ? 0 : Math.min(0.1, (t - this.last) / 1000);
    this.last = t;
    this.fit();
    const { ctx, canvas, cell } = this;
    const rows = Math.ceil(canvas.height / cell);
    const { bass, overall, high } = this.levels();

    if (bass > 0.72 && bass > this.bassAvg * 1.12 && t - this.lastHit > HIT_GAP_MS) {
      this.lastHit = t;
      this.flash = 1;
      const n = Math.max(1, Math.floor(this.cols.length * (0.08 + bass * 0.2)));
      for (let i = 0; i < n; i++) {
        const col = this.fresh_column(rows, false);
        col.y = -this.random() * 3;
        col.speed *= 1.3;
        this.cols[Math.floor(this.random() * this.cols.length)] = col;
      }
    }
    this.bassAvg = this.bassAvg * 0.9 + bass * 0.1;

    this.flash *= 0.02 ** dt;
    ctx.fillStyle = `rgba(0,0,0,${Math.max(0.05, 0.24 - 0.2 * overall)})`;
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    if (this.flash > 0.05) {
      ctx.fillStyle = `rgba(0,255,90,${0.14 * this.flash})`;
      ctx.fillRect(0, 0, canvas.width, canvas.height);
    }

    ctx.font = `${Math.round(cell * 0.92)}px ${FONTS}`;
    ctx.textAlign = 'center';
    ctx.textBaseline = 'top';
    const factor = 0.35 + bass * bass * 2.6 + this.flash * 1.2;
    const trail = `rgb(0,${Math.round(90 + 165 * Math.min(1, overall * 1.6))},${Math.round(30 + 40 * overall)})`;
    const head = this.flash > 0.4 ? '#fff'
      : `rgb(${Math.round(150 + 90 * overall)},255,${Math.round(160 + 80 * overall)})`;
    this.cols.forEach((col, i) => this.draw_column(col, i, { dt, factor, trail, head, high, rows }));
  }

  draw_column(col, i, { dt, factor, trail, head, high, rows }) {
    const { ctx, cell } = this;
    const from = Math.floor(col.y);
    col.y += col.speed * factor * dt;
    if (col.y - col.len > rows) {
      this.cols[i] = this.fresh_column(rows, false);
      return;
    }
    if (this.random() < 0.04 + high * 0.6) {
      col.chars[Math.floor(this.random() * col.chars.length)] = this.glyph();
    }
    const x = i * cell + cell / 2;
    for (let row = Math.max(0, from + 1); row <= Math.min(rows - 1, Math.floor(col.y)); row++) {
      if (row > 0) {
        ctx.fillStyle = trail;
        ctx.fillText(col.chars[row - 1], x, (row - 1) * cell);
      }
      ctx.fillStyle = high > 0.3 && this.random() < high ? '#fff' : head;
      ctx.fillText(col.chars[row], x, row * cell);
    }
  }
}
