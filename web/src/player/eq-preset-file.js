// An equalizer preset file (.eqf) dropped on the player: its first preset
// moves the equalizer's sliders, as the player library loads one. The file
// is read from outside, so its size is capped and its layout checked before
// any value is used.
import { read_capped } from '../skins/skin-download.js';

const HEADER = 'Winamp EQ library file v1.1';
// The header, then Ctrl-Z and "!--".
const PRESETS_AT = HEADER.length + 4;
// Each preset: a name of 257 bytes, then one byte per band and the preamp.
const NAME_BYTES = 257;
const BAND_KEYS = [60, 170, 310, 600, 1000, 3000, 6000, 12000, 14000, 16000, 'preamp'];
const PRESET_BYTES = NAME_BYTES + BAND_KEYS.length;
// Far above any preset library a person keeps.
export const MAX_PRESET_FILE_BYTES = 1024 * 1024;

// A file byte runs 0 (top) to 63 (bottom); a slider 0 (bottom) to 100 (top).
const slider_value = (byte) => Math.round(((63 - Math.min(byte, 63)) / 63) * 100);

// The slider values {band: 0..100} of the file's first preset, or null when
// the bytes are not a preset file.
export function first_eq_preset(bytes) {
  if (!(bytes instanceof Uint8Array) || bytes.length < PRESETS_AT + PRESET_BYTES) return null;
  if (String.fromCharCode(...bytes.subarray(0, HEADER.length)) !== HEADER) return null;
  const values = bytes.subarray(PRESETS_AT + NAME_BYTES, PRESETS_AT + PRESET_BYTES);
  return Object.fromEntries(BAND_KEYS.map((band, i) => [band, slider_value(values[i])]));
}

// Reads the file at `url` (through `fetch_fn`) and sets the sliders through
// `dispatch`. Answers whether it was a preset file.
export async function load_eq_preset_file(url, dispatch, { fetch_fn = fetch } = {}) {
  const answer = await fetch_fn(url);
  if (!answer.ok) throw new Error(`the file could not be read (${answer.status})`);
  let bytes;
  try {
    bytes = new Uint8Array(await (await read_capped(answer, MAX_PRESET_FILE_BYTES)).arrayBuffer());
  } catch {
    return false;
  }
  const preset = first_eq_preset(bytes);
  if (!preset) return false;
  for (const [band, value] of Object.entries(preset)) {
    dispatch({ type: 'SET_BAND_VALUE', band: band === 'preamp' ? band : Number(band), value });
  }
  return true;
}
