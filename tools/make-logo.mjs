// Draws the program's logo (the logo mark's initial in green with the white
// bolt, on a dark rounded square) and renders it in Chromium to the RGBA
// PNGs of every icon size, in web/assets/icons/. The pictures are committed;
// run this again after changing the mark: node tools/make-logo.mjs
import { mkdirSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { logo_mark_svg } from '../web/src/top-bar/logo-mark.js';

const here = dirname(fileURLToPath(import.meta.url));
const web = join(here, '..', 'web');
const { chromium } = createRequire(join(web, 'package.json'))('playwright-core');

// The sizes the desktop asks for, as the program lists them (src/shell/app_icons.hpp).
const ICON_SIZES = [16, 24, 32, 48, 64, 128, 256, 512];
const GREEN = '#5ce67a';

// The logo in a 512-unit square, drawn at `size` pixels.
function logo_svg(size) {
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${size}" height="${size}" viewBox="0 0 512 512">`
    + '<defs><linearGradient id="bg" x1="0" y1="0" x2="1" y2="1">'
    + '<stop offset="0" stop-color="#262634"/><stop offset="1" stop-color="#0d0d12"/></linearGradient></defs>'
    + '<rect x="16" y="16" width="480" height="480" rx="104" fill="url(#bg)" stroke="#3a3a50" stroke-width="8"/>'
    + logo_mark_svg({ cx: 256, cy: 262, width: 400, colour: GREEN, filled: true, bolt: '#fff' })
    + '</svg>';
}

const out = join(web, 'assets', 'icons');
mkdirSync(out, { recursive: true });
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true });
try {
  const page = await browser.newPage({ deviceScaleFactor: 1 });
  for (const size of ICON_SIZES) {
    await page.setViewportSize({ width: size, height: size });
    await page.setContent(`<html><body style="margin:0;background:transparent">${logo_svg(size)}</body></html>`);
    const png = await page.screenshot({ omitBackground: true, clip: { x: 0, y: 0, width: size, height: size } });
    writeFileSync(join(out, `logo-${size}.png`), png);
  }
} finally {
  await browser.close();
}
