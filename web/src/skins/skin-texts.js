// A skin's text files, read the way the player library reads them and
// written again holding only what it takes from them: the playlist's colours
// and font (PLEDIT.TXT), the visuals' 24 colours (VISCOLOR.TXT) and the
// windows' shapes (REGION.TXT, one polygon per shape, which the page draws
// each as an element). So a text of megabytes, or of a few hundred thousand
// shapes, never reaches the library.
import { SKIN_LIMITS, refuse } from './skin-vetting.js';

// A line's leading blanks: the text after them starts at the answer.
const first_visible = (line) => {
  const at = line.search(/\S/);
  return at < 0 ? line.length : at;
};

// Line breaks that a line split at CR and LF still holds, which the
// library's patterns never read past.
const LINE_BREAK = /[\u2028\u2029]/;

// A `key = value` line as the library reads it: the key from the line's
// first visible character (not a ";") up to the first "=" after it, the value
// after its leading blanks up to a second "=", trimmed, less one quote at
// either end; null when the line is no property. The line is cut at its
// "=" and each piece read once, so a line of any length is read in time
// linear in it (the library's own pattern trades blanks between its parts
// and takes the cube of a long line's length).
function ini_property(line) {
  const start = first_visible(line);
  if (start === line.length || line[start] === ';') return null;
  const equals = line.indexOf('=', start + 1);
  if (equals < 0) return null;
  let value = line.slice(equals + 1).trimStart();
  const stop = value.search(LINE_BREAK);
  if (stop >= 0) {
    if (value.slice(stop).trim()) return null;
    value = value.slice(0, stop);
  }
  const second = value.indexOf('=');
  if (second >= 0) value = value.slice(0, second);
  return {
    key: line.slice(start, equals).trim().toLowerCase(),
    value: value.trim().replace(/(^")|("$)|(^')|('$)/g, ''),
  };
}

// A `[name]` line's name, lower-cased, or null.
function ini_section(line) {
  const text = line.trim();
  if (text.length < 3 || text[0] !== '[' || text.at(-1) !== ']') return null;
  const name = text.slice(1, -1);
  return LINE_BREAK.test(name) ? null : name.trim().toLowerCase();
}

// The sections of an ini text as the library reads them: names and keys
// lower-cased; a later section or key of the same name wins.
export function parse_ini(text) {
  const data = {};
  let section = null;
  for (const line of text.split(/[\r\n]+/g)) {
    const property = ini_property(line);
    if (property && section !== null) {
      data[section][property.key] = property.value;
      continue;
    }
    const name = ini_section(line);
    if (name !== null) {
      section = name;
      data[section] = {};
    }
  }
  return data;
}

// A value written so that the reading above gives it back as it is.
const quoted = (value) => `"${value}"`;

const encode = (text) => new TextEncoder().encode(text);

export function skin_text(name, bytes, limits = SKIN_LIMITS) {
  if (bytes.length > limits.text_bytes) {
    refuse(`its ${name} is ${Math.ceil(bytes.length / 1024)} KB, far more than a skin's text`);
  }
  return new TextDecoder().decode(bytes);
}

const PLAYLIST_KEYS = ['normal', 'current', 'normalbg', 'selectedbg', 'font', 'mbbg', 'mbfg'];
// A colour is seven characters and a font name a few words.
const PLAYLIST_VALUE = 256;

export function rebuild_playlist_text(text) {
  const section = parse_ini(text).text;
  const lines = ['[Text]'];
  for (const key of PLAYLIST_KEYS) {
    const value = section?.[key];
    if (value !== undefined) lines.push(`${key}=${quoted(value.slice(0, PLAYLIST_VALUE))}`);
  }
  return encode(`${lines.join('\r\n')}\r\n`);
}

// The library's pattern, read on the line with each run of blanks made one:
// its blanks can then no longer be traded between its parts, and a line is
// read in time linear in its length.
const VISUALS_COLOUR = /^\s*(\d+)\s*,?\s*(\d+)\s*,?\s*(\d+)/;
const VISUALS_COLOURS = 24;

export function rebuild_visuals_colours(text) {
  const colours = [];
  for (const line of text.split('\n')) {
    const match = VISUALS_COLOUR.exec(line.replace(/\s+/g, ' '));
    if (match) colours.push(match.slice(1, 4).map((n) => n.slice(0, 12)).join(','));
    if (colours.length === VISUALS_COLOURS) break;
  }
  return encode(colours.map((c) => `${c}\n`).join(''));
}

// Where `list.slice(from, to)` starts and ends, as slice takes them.
function slice_ends(length, from, to) {
  const at = (i) => (Number.isNaN(i) ? 0 : i < 0 ? Math.max(length + i, 0) : Math.min(i, length));
  const start = at(from);
  return [start, Math.max(start, at(to))];
}

// A section's list of numbers, cut at each comma or blank as the library
// cuts it (with the blanks around a cut), read once. Blanks left inside a
// number are made one tab, so that no long run of them reaches the library.
const region_numbers = (list) => (list.match(/[^, ]+/g) ?? []).map((v) => v.trim().replace(/\s+/g, '\t')).filter((v) => v !== '');

// The polygons of one section as [start, end] into its points: each count
// of NumPoints takes the next points; a count below three moves past as
// many (back, when it is negative), and a polygon past the points is
// skipped.
function polygon_ends(counts, total) {
  const ends = [];
  let next = 0;
  for (const count of counts) {
    if (count < 3) {
      next += count;
      continue;
    }
    const [start, end] = slice_ends(total, next, next + count);
    if (end > start) {
      ends.push([start, end]);
      next += count;
    }
  }
  return ends;
}

// The polygons of each section, as the library makes them: NumPoints lists
// each polygon's count of points, PointList the points' coordinates (by
// commas or blanks); a polygon of fewer than three points is skipped. The
// shapes and points are counted before any is made: counts that step back
// over the same points again and again would make far more of them than
// the text holds.
export function region_polygons(text, limits = SKIN_LIMITS) {
  const sections = [];
  let polygons = 0;
  let points = 0;
  for (const [section, { numpoints, pointlist }] of Object.entries(parse_ini(text))) {
    if (!numpoints || !pointlist) continue;
    const counts = numpoints.split(',').map((v) => v.trim()).filter((v) => v !== '').map(Number);
    const numbers = region_numbers(pointlist);
    const ends = polygon_ends(counts, Math.ceil(numbers.length / 2));
    polygons += ends.length;
    for (const [start, end] of ends) points += end - start;
    if (ends.length) sections.push([section, numbers, ends]);
  }
  if (polygons > limits.region_polygons) refuse(`its REGION.TXT holds ${polygons} shapes, far more than a skin's`);
  if (points > limits.region_points) refuse(`its REGION.TXT holds ${points} points, far more than a skin's`);
  const shapes = {};
  for (const [section, numbers, ends] of sections) {
    shapes[section] = ends.map(([start, end]) => {
      const polygon = [];
      for (let i = start; i < end; i++) polygon.push(`${numbers[2 * i]},${numbers[2 * i + 1]}`);
      return polygon;
    });
  }
  return shapes;
}

// The library's windows have names of a word or two; a longer name is none
// of them, and its line would cost the library's pattern the square of it.
const SECTION_NAME = 64;

export function rebuild_region(text, limits = SKIN_LIMITS) {
  const shapes = region_polygons(text, limits);
  const lines = [];
  // Only a section's last polygon can hold fewer points than it counts
  // (the list ran out): it keeps a count of three, which reads it back.
  for (const [section, list] of Object.entries(shapes)) {
    if (section.length > SECTION_NAME) continue;
    const counts = list.map((p) => Math.max(3, p.length));
    lines.push(`[${section}]`, `numpoints=${counts.join(',')}`, `pointlist=${quoted(list.flat().join(','))}`);
  }
  return encode(`${lines.join('\r\n')}\r\n`);
}
