// A small deterministic rasteriser. Shapes are polygons in classic (1x) pixel
// units; a canvas draws them at a scale of 1 or 4. At scale 1 every pixel is
// sampled once at its centre, so shapes laid on the pixel grid come out
// crisp, as classic skin pictures are; at larger scales each pixel row is
// sampled on four sub-rows with exact horizontal coverage, which smooths the
// edges. Only +, -, *, / and comparisons touch the geometry, so the same
// description gives the same bytes on every machine.

const SUB_ROWS = 4;

export class Canvas {
  constructor(width, height, scale) {
    this.width = width;
    this.height = height;
    this.scale = scale;
    this.W = width * scale;
    this.H = height * scale;
    this.px = new Float64Array(this.W * this.H * 3);
    this.origin = [0, 0];
    this.clip = [0, 0, this.W, this.H];
    this.stack = [];
  }

  // Runs draw() with (x, y) as the origin and drawing clipped to the w x h
  // box there, so that a sprite never bleeds into its neighbours.
  at(x, y, w, h, draw) {
    this.stack.push([this.origin, this.clip]);
    const [ox, oy] = this.origin;
    const s = this.scale;
    this.origin = [ox + x, oy + y];
    // The device pixels whose centres lie in the box.
    const edge = (v) => Math.ceil(v * s - 0.5);
    const box = [edge(ox + x), edge(oy + y), edge(ox + x + w), edge(oy + y + h)];
    this.clip = [
      Math.max(this.clip[0], box[0]), Math.max(this.clip[1], box[1]),
      Math.min(this.clip[2], box[2]), Math.min(this.clip[3], box[3]),
    ];
    try {
      draw();
    } finally {
      [this.origin, this.clip] = this.stack.pop();
    }
  }

  // Fills the union of the polygons (non-zero winding) with `paint`: an
  // [r, g, b] colour or a function of the local 1x point at a pixel's centre.
  fill(polys, paint, opacity = 1) {
    const s = this.scale;
    const [ox, oy] = this.origin;
    const edges = [];
    let top = Infinity;
    let bottom = -Infinity;
    for (const poly of polys) {
      for (let i = 0; i < poly.length; i++) {
        const a = poly[i];
        const b = poly[(i + 1) % poly.length];
        const y0 = (a[1] + oy) * s;
        const y1 = (b[1] + oy) * s;
        if (y0 === y1) continue;
        const x0 = (a[0] + ox) * s;
        const x1 = (b[0] + ox) * s;
        edges.push(y0 < y1 ? { ya: y0, yb: y1, xa: x0, k: (x1 - x0) / (y1 - y0), dir: 1 }
          : { ya: y1, yb: y0, xa: x1, k: (x0 - x1) / (y0 - y1), dir: -1 });
        top = Math.min(top, y0, y1);
        bottom = Math.max(bottom, y0, y1);
      }
    }
    const [cx0, cy0, cx1, cy1] = this.clip;
    const row0 = Math.max(cy0, Math.floor(top));
    const row1 = Math.min(cy1, Math.ceil(bottom));
    if (row0 >= row1 || cx0 >= cx1) return;
    const sub = s === 1 ? 1 : SUB_ROWS;
    // Each pixel row looks only at the edges that cross it.
    const rows = Array.from({ length: row1 - row0 }, () => []);
    for (const e of edges) {
      const first = Math.max(row0, Math.floor(e.ya));
      const last = Math.min(row1, Math.ceil(e.yb));
      for (let r = first; r < last; r++) rows[r - row0].push(e);
    }
    const cover = new Float64Array(this.W);
    const solid = Array.isArray(paint) ? paint : null;
    for (let py = row0; py < row1; py++) {
      let lo = cx1;
      let hi = cx0;
      for (let k = 0; k < sub; k++) {
        const sy = py + (k + 0.5) / sub;
        const hits = [];
        for (const e of rows[py - row0]) {
          if (sy >= e.ya && sy < e.yb) hits.push([e.xa + (sy - e.ya) * e.k, e.dir]);
        }
        if (hits.length === 0) continue;
        hits.sort((p, q) => p[0] - q[0] || p[1] - q[1]);
        let winding = 0;
        for (let i = 0; i < hits.length - 1; i++) {
          winding += hits[i][1];
          if (winding === 0) continue;
          const a = Math.max(cx0, hits[i][0]);
          const b = Math.min(cx1, hits[i + 1][0]);
          if (a >= b) continue;
          if (sub === 1) {
            // The pixels whose centres lie inside [a, b).
            const first = Math.ceil(a - 0.5);
            const last = Math.ceil(b - 0.5);
            for (let x = first; x < last; x++) cover[x] = 1;
            lo = Math.min(lo, first);
            hi = Math.max(hi, last);
          } else {
            add_span(cover, a, b, 1 / sub);
            lo = Math.min(lo, Math.floor(a));
            hi = Math.max(hi, Math.ceil(b));
          }
        }
      }
      for (let x = lo; x < hi; x++) {
        const alpha = Math.min(1, cover[x]) * opacity;
        cover[x] = 0;
        if (alpha <= 0) continue;
        const c = solid ?? paint((x + 0.5) / s - ox, (py + 0.5) / s - oy);
        const p = (py * this.W + x) * 3;
        this.px[p] += (c[0] - this.px[p]) * alpha;
        this.px[p + 1] += (c[1] - this.px[p + 1]) * alpha;
        this.px[p + 2] += (c[2] - this.px[p + 2]) * alpha;
      }
    }
  }

  // The picture as 8-bit RGB, rows top to bottom.
  rgb() {
    const out = new Uint8Array(this.px.length);
    for (let i = 0; i < out.length; i++) out[i] = Math.max(0, Math.min(255, Math.round(this.px[i])));
    return out;
  }
}

function add_span(cover, a, b, weight) {
  const first = Math.floor(a);
  const last = Math.floor(b);
  if (first === last) {
    cover[first] += (b - a) * weight;
    return;
  }
  cover[first] += (first + 1 - a) * weight;
  for (let x = first + 1; x < last; x++) cover[x] += weight;
  if (b > last) cover[last] += (b - last) * weight;
}

// ---------------------------------------------------------------------------
// Shapes, all wound the same way so that unions fill whole.

function area2(poly) {
  let a = 0;
  for (let i = 0; i < poly.length; i++) {
    const p = poly[i];
    const q = poly[(i + 1) % poly.length];
    a += p[0] * q[1] - q[0] * p[1];
  }
  return a;
}

function wound(poly) {
  return area2(poly) < 0 ? poly.slice().reverse() : poly;
}

export function rect(x, y, w, h) {
  return [[x, y], [x + w, y], [x + w, y + h], [x, y + h]];
}

// A w x h outline of thickness t, as the ring between two rectangles.
export function frame(x, y, w, h, t = 1) {
  return [rect(x, y, w, h), rect(x + t, y + t, w - 2 * t, h - 2 * t).reverse()];
}

// The unit circle, rounded to nine decimals so that the last bit of the
// platform's sine never shows.
const CIRCLE = Array.from({ length: 48 }, (_, i) => {
  const t = (2 * Math.PI * i) / 48;
  return [Math.round(Math.cos(t) * 1e9) / 1e9, Math.round(Math.sin(t) * 1e9) / 1e9];
});

// Small circles take fewer corners: at 4x a dot of radius 0.5 is 2 pixels.
export function ellipse(cx, cy, rx, ry = rx) {
  const step = Math.max(rx, ry) <= 0.75 ? 4 : Math.max(rx, ry) <= 2 ? 2 : 1;
  return CIRCLE.filter((_, i) => i % step === 0).map(([c, s]) => [cx + c * rx, cy + s * ry]);
}

export function round_rect(x, y, w, h, r) {
  const q = CIRCLE.length / 4;
  const corner = (cx, cy, from) => CIRCLE.slice(from, from + q + 1).map(([c, s]) => [cx + c * r, cy + s * r]);
  return [
    ...corner(x + w - r, y + h - r, 0),
    ...corner(x + r, y + h - r, q),
    ...corner(x + r, y + r, 2 * q),
    ...[...corner(x + w - r, y + r, 3 * q).slice(0, q), [x + w, y + r]],
  ];
}

export function polygon(points) {
  return wound(points);
}

// A segment of width 2r with round ends, as polygons.
export function capsule([x0, y0], [x1, y1], r) {
  const dx = x1 - x0;
  const dy = y1 - y0;
  const len = Math.sqrt(dx * dx + dy * dy);
  const ends = [ellipse(x0, y0, r), ellipse(x1, y1, r)];
  if (len === 0) return [ends[0]];
  const nx = (-dy / len) * r;
  const ny = (dx / len) * r;
  return [wound([[x0 + nx, y0 + ny], [x1 + nx, y1 + ny], [x1 - nx, y1 - ny], [x0 - nx, y0 - ny]]), ...ends];
}

// A line through the points, of width w with round joins and ends.
export function stroke(points, w) {
  const polys = [];
  for (let i = 0; i + 1 < points.length; i++) polys.push(...capsule(points[i], points[i + 1], w / 2));
  if (points.length === 1) polys.push(ellipse(points[0][0], points[0][1], w / 2));
  return polys;
}

// ---------------------------------------------------------------------------
// Paints

export function mix(a, b, t) {
  return [a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t];
}

// A gradient through colour stops [[at, colour], ...] along y (or x).
export function gradient(stops, axis = 'y') {
  return (x, y) => {
    const v = axis === 'y' ? y : x;
    if (v <= stops[0][0]) return stops[0][1];
    for (let i = 1; i < stops.length; i++) {
      const [at, c] = stops[i];
      if (v <= at) {
        const [from, d] = stops[i - 1];
        return mix(d, c, (v - from) / (at - from));
      }
    }
    return stops[stops.length - 1][1];
  };
}

export function vgrad(y0, c0, y1, c1) {
  return gradient([[y0, c0], [y1, c1]], 'y');
}

export function hgrad(x0, c0, x1, c1) {
  return gradient([[x0, c0], [x1, c1]], 'x');
}
