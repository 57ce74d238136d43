// Reads the preset packs away from the page (presets-aside.js): the packs
// are megabytes of script, and reading them on the page's thread held it for
// most of a second per pack. A preset is plain data, so it reaches the page
// as a copy; the list goes over in small batches, each read by the page in a
// task of its own.
import { load_preset_packs } from './preset-packs.js';

// Presets per message: about 300 KB of text, a few milliseconds to take in.
const BATCH = 40;

load_preset_packs().then((list) => {
  for (let i = 0; list && i < list.length; i += BATCH) postMessage({ presets: list.slice(i, i + BATCH) });
  postMessage({ done: true, found: list != null });
}, (e) => postMessage({ done: true, found: false, error: String(e) }));
