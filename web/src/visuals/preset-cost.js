// Which presets the visuals take on a software renderer. There the driver
// compiles a preset's shaders within its first draw call, on the page's
// thread, and the cost does not follow the shader text: small shaders have
// held the page for many seconds. So only presets measured quick on that
// path are taken (quick-presets.js, by the name the pack gives them); any
// other preset, from whatever pack, counts as costly until measured.

import { QUICK_ON_SOFTWARE } from './quick-presets.js';

export function is_quick_on_software(name) {
  return typeof name === 'string' && QUICK_ON_SOFTWARE.has(name);
}
