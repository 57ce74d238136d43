// A skin's text files, read the way the player library reads them and
// written again holding only what it takes from them: the playlist's colours
// and font (PLEDIT.TXT), the visuals' 24 colours (VISCOLOR.TXT) and the
// windows' shapes (REGION.TXT, one polygon per shape, which the page draws
// each as an element). So a text of megabytes, or of a few hundred thousand
// shapes, never reaches the library.
import { SKIN_LIMITS, refuse } from './skin-vetting.js';

const SECTION = /^\s*\[(.+?)\]\s*$/;
const PROPERTY = /^\s*([^;][^=]*)\s*=\s*(.*)\s*$/;

// The sections of an ini text as the library reads them: names and keys
// lower-cased, a value up to a second "=", trimmed, less one quote at
// either end; a later section or key of the same name wins.
export function parse_ini(text) {
  const data = {};
  let section = null;
  for (const line of text.split(/[\r\n]+/g)) {
    let match = PROPERTY.exec(line);
    if (match && section !== null) {
      data[section][match[1].trim().toLowerCase()] = match[2].replace(/=.*$/g, '').trim().replace(/(^")|("$)|(^')|('$)/g, '');
    } else if ((match = SECTION.exec(line))) {
      section = match[1].trim().toLowerCase();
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

const VISUALS_COLOUR = /^\s*(\d+)\s*,?\s*(\d+)\s*,?\s*(\d+)/;
const VISUALS_COLOURS = 24;

export function rebuild_visuals_colours(text) {
  const colours = [];
  for (const line of text.split('\n')) {
    const match = VISUALS_COLOUR.exec(line);
    if (match) colours.push(match.slice(1, 4).map((n) => n.slice(0, 12)).join(','));
    if (colours.length === VISUALS_COLOURS) break;
  }
  return encode(colours.map((c) => `${c}\n`).join(''));
}

// The polygons of each section, as the library makes them: NumPoints lists
// each polygon's count of points, PointList the points' coordinates (by
// commas or blanks); a polygon of fewer than three points is skipped.
export function region_polygons(text) {
  const shapes = {};
  for (const [section, { numpoints, pointlist }] of Object.entries(parse_ini(text))) {
    if (!numpoints || !pointlist) continue;
    const counts = numpoints.split(/\s*,\s*/).filter((v) => v !== '');
    const numbers = pointlist.split(/\s*[, ]\s*/).filter((v) => v !== '');
    const points = [];
    for (let i = 0; i < numbers.length; i += 2) points.push(`${numbers[i]},${numbers[i + 1]}`);
    let next = 0;
    const polygons = [];
    for (const count of counts.map(Number)) {
      if (count < 3) {
        next += count;
        continue;
      }
      const polygon = points.slice(next, next + count);
      if (polygon.length) {
        polygons.push(polygon);
        next += count;
      }
    }
    if (polygons.length) shapes[section] = polygons;
  }
  return shapes;
}

export function rebuild_region(text, limits = SKIN_LIMITS) {
  const shapes = region_polygons(text);
  const polygons = Object.values(shapes).flat();
  const points = polygons.reduce((n, p) => n + p.length, 0);
  if (polygons.length > limits.region_polygons) {
    refuse(`its REGION.TXT holds ${polygons.length} shapes, far more than a skin's`);
  }
  if (points > limits.region_points) refuse(`its REGION.TXT holds ${points} points, far more than a skin's`);
  const lines = [];
  // Only a section's last polygon can hold fewer points than it counts
  // (the list ran out): it keeps a count of three, which reads it back.
  for (const [section, list] of Object.entries(shapes)) {
    const counts = list.map((p) => Math.max(3, p.length));
    lines.push(`[${section}]`, `numpoints=${counts.join(',')}`, `pointlist=${quoted(list.flat().join(','))}`);
  }
  return encode(`${lines.join('\r\n')}\r\n`);
}
