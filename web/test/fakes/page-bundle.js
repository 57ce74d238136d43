// Bundles a page module the way web/build.mjs does (skins and sheets through
// esbuild's file loader, the HD sprite table and the base skin's parse as
// their modules) into a temporary folder, and imports it, so that modules
// importing pictures run under node.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import * as esbuild from 'esbuild';

import { hd_sprite_table, hd_sprite_table_plugin } from '../../../tools/hd-sprite-table.mjs';
import { base_skin_parse_plugin } from '../../../tools/skin-parse.mjs';

const web = fileURLToPath(new URL('../..', import.meta.url));
export const WEBAMP_MAP = join(web, 'node_modules', 'webamp', 'built', 'webamp.bundle.js.map');

export async function import_bundled(entry) {
  const out = mkdtempSync(join(tmpdir(), 'velmo-page-'));
  await esbuild.build({
    absWorkingDir: web,
    entryPoints: { module: entry },
    bundle: true,
    format: 'esm',
    platform: 'neutral',
    outdir: out,
    outExtension: { '.js': '.mjs' },
    assetNames: '[name]-[hash]',
    publicPath: '/assets',
    loader: { '.png': 'file', '.wsz': 'file' },
    logLevel: 'warning',
    // No page under node loads the base skin's parse.
    plugins: [hd_sprite_table_plugin(await hd_sprite_table(esbuild, WEBAMP_MAP)), base_skin_parse_plugin({})],
  });
  try {
    return await import(pathToFileURL(join(out, 'module.mjs')).href);
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}
