// The HD engine: watches the player library's skin style element and writes
// a style element of its own, `vel-hd`, that redraws every sprite at four
// times its size (cut from our hand-made sheets where the skin has them,
// Scale2x otherwise), and at 1x lends a skin without a visuals-window bitmap
// the library's default one, recoloured to the skin's palette. It also hands
// the palette of the main window's picture to the page after every rebuild.
import { palette_from_pixels, recolour_to_palette, upscale_words } from './hd-pixels.js';
import { decoded_pictures } from './picture-ready.js';

const DEBOUNCE_MS = 60;
const MAX_PIXELS = 1000000;
const UPSCALE_BATCH = 24;
const CUT_BATCH = 32;
const HASH_STEP = 97;

// A rule's body that sets nothing but a data-URL background picture: its
// URL, or null. Read piece by piece, each once: a body of megabytes (a
// large cursor's picture) is read in time linear in its length.
function background_url(body) {
  const start = body.search(/\S/);
  if (start < 0 || !body.startsWith('background-image:', start)) return null;
  let rest = body.slice(start + 'background-image:'.length).trimStart();
  if (!rest.startsWith('url(')) return null;
  rest = rest.slice(4);
  if (rest[0] === '"' || rest[0] === "'") rest = rest.slice(1);
  if (!rest.startsWith('data:image/')) return null;
  const end = rest.search(/['")]/);
  if (end < 0) return null;
  const url = rest.slice(0, end);
  rest = rest.slice(end);
  if (rest[0] === '"' || rest[0] === "'") rest = rest.slice(1);
  if (rest[0] !== ')') return null;
  rest = rest.slice(1).trim();
  if (rest.startsWith(';')) rest = rest.slice(1).trim();
  return rest === '' ? url : null;
}

// Every rule of a style text that sets nothing but a data-URL background
// picture, as { selector, url } in order: a rule is the text between two
// braces, "{", the text up to the next brace, and "}". The text is cut at
// its braces in one pass and each piece read once.
export function harvest_rules(text) {
  const rules = [];
  const braces = /[{}]/g;
  // Where the text since the last brace starts, and the last "{" with where
  // its selector starts, while no brace has come after it.
  let after = 0;
  let open = null;
  for (let m = braces.exec(text); m; m = braces.exec(text)) {
    if (m[0] === '{') {
      open = { at: m.index, selector: after };
    } else if (open) {
      const url = open.at > open.selector ? background_url(text.slice(open.at + 1, m.index)) : null;
      if (url !== null) rules.push({ selector: text.slice(open.selector, open.at).trim(), url });
      open = null;
    }
    after = m.index + 1;
  }
  return rules;
}

export function is_gen_selector(selector) {
  return selector.includes('.gen-') || selector.includes('#gen-') || selector.includes('gen-window');
}

// A cheap fingerprint of the skin style text: every 97th UTF-16 unit from
// the first, h = h * 31 + unit in signed 32 bits.
export function text_hash(text) {
  let h = 0;
  for (let i = 0; i < text.length; i += HASH_STEP) h = (h * 31 + text.charCodeAt(i)) | 0;
  return h;
}

// What a rebuild depends on; the same signature twice means nothing to do.
export function skin_signature({ hd, gen_missing, hi_res, text }) {
  const sheet = hi_res ? (Object.values(hi_res.sheets ?? {})[0] ?? 'hr') : '';
  return `${hd}|${gen_missing}|${sheet}|${text.length}|${text_hash(text)}`;
}

// The map key of a work selector: the library writes every rule under "#webamp ".
export function table_key(selector) {
  return selector.replace(/^#webamp\s*/, '');
}

const next_turn = () => new Promise((resolve) => setTimeout(resolve, 0));

function load_image(url) {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error(`picture did not load: ${url.slice(0, 40)}`));
    img.src = url;
  });
}

function canvas_of(w, h) {
  const canvas = document.createElement('canvas');
  canvas.width = w;
  canvas.height = h;
  return canvas;
}

// A canvas holds its pixels until it is collected; one that has done its
// work gives them back at once, as hundreds of them are made per skin.
function release(canvas) {
  canvas.width = 0;
  canvas.height = 0;
}

// The canvas as a PNG object URL; the canvas is released.
async function object_url(canvas) {
  const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
  release(canvas);
  if (!blob) throw new Error('picture could not be encoded');
  return URL.createObjectURL(blob);
}

// A 4x sheet as a bitmap: closed once its sprites are cut (keep_only), it
// gives its pixels back at once, where a picture holds them until the page's
// memory is next swept. A sheet is megabytes of pixels, and a skin has a
// dozen of them.
async function load_sheet(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`sheet did not load: ${url.slice(0, 40)}`);
  return createImageBitmap(await response.blob());
}

// The picture's RGBA bytes at 1x, with its size.
async function read_pixels(url) {
  const img = await load_image(url);
  const w = img.naturalWidth;
  const h = img.naturalHeight;
  if (w === 0 || h === 0 || w * h > MAX_PIXELS) return null;
  const canvas = canvas_of(w, h);
  const ctx = canvas.getContext('2d', { willReadFrequently: true });
  ctx.drawImage(img, 0, 0);
  const data = ctx.getImageData(0, 0, w, h).data;
  release(canvas);
  return { w, h, data };
}

// Results are shared by the selectors that use the same sprite. Only the
// pictures of the rules on show are kept: the 4x sheets go once their
// sprites are cut, and the pictures of a skin no longer shown go with their
// object URLs (see keep_only).
const upscaled = new Map();
const sheets = new Map();
const cuts = new Map();

function remembered(cache, key, make) {
  if (!cache.has(key)) cache.set(key, make().catch(() => null));
  return cache.get(key);
}

// Lets go of every picture made that the rules on show (`urls`) do not use.
// Called once those rules are written; every result is settled by then.
function keep_only(urls) {
  for (const made of sheets.values()) made.then((sheet) => sheet?.close());
  sheets.clear();
  for (const cache of [cuts, upscaled]) {
    for (const [key, made] of cache) {
      made.then((picture) => {
        if ((picture && urls.has(picture.url)) || cache.get(key) !== made) return;
        cache.delete(key);
        if (picture) URL.revokeObjectURL(picture.url);
      });
    }
  }
}

// The sprite at 1x or 4x (Scale2x twice), recoloured first when a palette
// is given, as { url, w, h } with its 1x size; null when it cannot be done.
function upscale_sprite(url, scale, palette = null) {
  const key = `${scale}|${palette ? JSON.stringify(palette) : ''}|${url}`;
  return remembered(upscaled, key, async () => {
    const pixels = await read_pixels(url);
    if (!pixels) return null;
    const { w, h, data } = pixels;
    let words = new Uint32Array(data.buffer.slice(0));
    if (palette) recolour_to_palette(words, palette);
    words = upscale_words(words, w, h, scale);
    const canvas = canvas_of(w * scale, h * scale);
    canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(words.buffer), w * scale, h * scale), 0, 0);
    return { url: await object_url(canvas), w, h };
  });
}

// The sprite's rectangle of a 4x sheet; null when the set lacks the sheet
// or it does not load.
function cut_from_sheet(set, entry) {
  const [name, x, y, w, h] = entry;
  const sheet_url = set.sheets?.[name];
  if (!sheet_url) return Promise.resolve(null);
  return remembered(cuts, `${sheet_url}|${entry.join(',')}`, async () => {
    const sheet = await remembered(sheets, sheet_url, () => load_sheet(sheet_url));
    if (!sheet) return null;
    const canvas = canvas_of(4 * w, 4 * h);
    canvas.getContext('2d').drawImage(sheet, 4 * x, 4 * y, 4 * w, 4 * h, 0, 0, 4 * w, 4 * h);
    return { url: await object_url(canvas), w, h };
  });
}

// The palette of a picture, or null.
async function palette_from_sprite(url) {
  try {
    const pixels = await read_pixels(url);
    return pixels ? palette_from_pixels(pixels.data) : null;
  } catch {
    return null;
  }
}

// options: hd(), genMissing(), hiRes() (the sheet set or null), onPalette(palette or null).
export class HdSkinEngine {
  constructor(options) {
    this.options = options;
    this.signature = null;
    this.generation = 0;
    this.timer = null;
    // The decoded pictures of the rules on show.
    this.shown = [];
    this.style = document.createElement('style');
    this.style.id = 'vel-hd';
    document.head.appendChild(this.style);
    new MutationObserver(() => this.schedule()).observe(document.head, {
      childList: true,
      subtree: true,
      characterData: true,
    });
    this.schedule();
  }

  // Forgets the last rebuild, so that the next one runs whatever it finds.
  refresh() {
    this.signature = null;
    this.schedule();
  }

  schedule() {
    clearTimeout(this.timer);
    this.timer = setTimeout(() => {
      this.rebuild().catch((e) => console.error('HD engine', e));
    }, DEBOUNCE_MS);
  }

  // GEN rules of the page's other style sheets (the library's default skin
  // holds them), for a skin that has none of its own.
  borrowed_gen_rules() {
    const rules = [];
    for (const el of document.querySelectorAll('style')) {
      if (el.id === 'webamp-skin' || el === this.style) continue;
      const text = el.textContent;
      if (!text.includes('.gen-window')) continue;
      rules.push(...harvest_rules(text).filter((r) => is_gen_selector(r.selector)));
    }
    return rules;
  }

  async rebuild() {
    const skin = document.getElementById('webamp-skin');
    if (!skin) return;
    const text = skin.textContent;
    const hd = this.options.hd();
    const gen_missing = !!this.options.genMissing();
    const hi_res = hd ? this.options.hiRes() : null;
    const signature = skin_signature({ hd, gen_missing, hi_res, text });
    if (signature === this.signature) return;
    this.signature = signature;
    const generation = ++this.generation;
    const current = () => generation === this.generation;

    const rules = harvest_rules(text);
    const main = rules.find((r) => /#main-window\s*$/.test(r.selector));
    const palette = main ? await palette_from_sprite(main.url) : null;
    if (!current()) return;
    this.options.onPalette(palette);

    if (gen_missing && !rules.some((r) => is_gen_selector(r.selector))) rules.push(...this.borrowed_gen_rules());
    const work = hd ? rules : gen_missing ? rules.filter((r) => is_gen_selector(r.selector)) : [];
    if (!work.length) {
      this.shown = [];
      this.write('', false);
      keep_only(new Set());
      return;
    }

    // Sheet cuts first: a sprite cut from a sheet needs no upscaling, and
    // one whose sheet fails falls back to it.
    const cut = hi_res ? await this.cut_all(work, hi_res, current) : new Map();
    if (!cut) return;
    const rest = work.filter((rule) => !cut.has(rule.selector));
    const pictures = await this.upscale_all(rest, hd ? 4 : 1, gen_missing ? palette : null, current);
    if (!pictures) return;

    const lines = [];
    const urls = [];
    for (const rule of work) {
      const picture = cut.get(rule.selector) ?? pictures.get(job_key(rule, gen_missing ? palette : null));
      if (!picture) continue;
      lines.push(`${rule.selector} {background-image: url(${picture.url}); background-size: ${picture.w}px ${picture.h}px;}`);
      urls.push(picture.url);
    }
    // The rules on show stay until every new picture is ready to draw.
    const decoded = await decoded_pictures(urls);
    if (!current()) return;
    this.shown = decoded;
    this.write(lines.join('\n'), hd);
    keep_only(new Set(urls));
  }

  // Each distinct picture once, 24 at a time with a turn of the event loop
  // between batches; null when a newer rebuild took over.
  async upscale_all(work, scale, palette, current) {
    const jobs = new Map();
    for (const rule of work) {
      const key = job_key(rule, palette);
      if (!jobs.has(key)) jobs.set(key, { url: rule.url, palette: key.startsWith('p') ? palette : null });
    }
    const done = new Map();
    const list = [...jobs];
    for (let i = 0; i < list.length; i += UPSCALE_BATCH) {
      const batch = list.slice(i, i + UPSCALE_BATCH);
      const results = await Promise.all(batch.map(([, job]) => upscale_sprite(job.url, scale, job.palette)));
      batch.forEach(([key], k) => done.set(key, results[k]));
      if (!current()) return null;
      await next_turn();
      if (!current()) return null;
    }
    return done;
  }

  // Sheet cuts of the selectors the sprite table knows, 32 at a time.
  async cut_all(work, set, current) {
    const done = new Map();
    for (let i = 0; i < work.length; i += CUT_BATCH) {
      const batch = work.slice(i, i + CUT_BATCH);
      const results = await Promise.all(batch.map((rule) => {
        const entry = set.map?.[table_key(rule.selector)];
        return entry ? cut_from_sheet(set, entry) : null;
      }));
      batch.forEach((rule, k) => { if (results[k]) done.set(rule.selector, results[k]); });
      if (!current()) return null;
    }
    return done;
  }

  // Re-appended so that it is the head's last style element and wins over
  // the library's rules of equal weight.
  write(text, hd) {
    this.style.textContent = text;
    document.head.appendChild(this.style);
    document.body.classList.toggle('hd', hd);
  }
}

// Recoloured GEN pictures are separate jobs from the plain ones.
function job_key(rule, palette) {
  return (palette && is_gen_selector(rule.selector) ? 'p' : '') + rule.url;
}
