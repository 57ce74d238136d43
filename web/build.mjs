// Bundles the pages with esbuild and writes the finished front end into one
// folder (default ../build/web), which tools/embed.mjs turns into the asset table.
// Page templates name their bundles as {{entry.js}} / {{entry.css}} and list the
// chunks an entry imports with {{preload:entry}}; this script fills in the
// content-hashed names.
import * as esbuild from 'esbuild';
import { cpSync, existsSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { hd_sprite_table, hd_sprite_table_plugin, library_layout } from '../tools/hd-sprite-table.mjs';
import { base_skin_parse_plugin, parse_base_skin } from '../tools/skin-parse.mjs';

import { content_policy } from './page-policy.mjs';
import { BUNDLE, patch_webamp } from './patches/webamp.mjs';
import { BUNDLE_PATH, patch_butterchurn } from './patches/butterchurn.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const out_arg = process.argv.indexOf('--out');
const out = resolve(out_arg > 0 ? process.argv[out_arg + 1] : join(here, '..', 'build', 'web'));
// The maker's web address the build was given (VELMO_MAKER_URL), which the
// idea form posts to.
const maker_url = process.argv.find((a) => a.startsWith('--maker-url='))?.slice('--maker-url='.length) ?? '';

// One bundle per page; code two pages share goes into a chunk of its own.
const entries = {
  main: 'src/main.js',
  lyrics: 'src/lyrics-page.js',
  splash: 'src/splash.js',
  manual: 'src/manual.js',
  visualshost: 'src/visuals/visuals-host.js',
};

// Our changes to webamp are applied to its bundle as it is loaded; a change
// that no longer finds its text stops the build.
const patch_webamp_plugin = {
  name: 'patch-webamp',
  setup(build) {
    const filter = new RegExp(`[\\\\/]webamp[\\\\/]built[\\\\/]${BUNDLE.replaceAll('.', '\\.')}$`);
    build.onLoad({ filter }, (args) => ({
      contents: patch_webamp(readFileSync(args.path, 'utf8'), join(here, 'src', 'player', 'webamp-hook.js')),
      loader: 'js',
      resolveDir: dirname(args.path),
    }));
  },
};

// The visualizer's set-up (shader programs, noise textures) runs one piece per task (src/visuals/setup-steps.js),
// on a drawing context that may be made ahead (src/visuals/drawing-context.js).
const patch_butterchurn_plugin = {
  name: 'patch-butterchurn',
  setup(build) {
    build.onLoad({ filter: BUNDLE_PATH }, (args) => ({
      contents: patch_butterchurn(readFileSync(args.path, 'utf8'), join(here, 'src', 'visuals', 'setup-steps.js'),
        join(here, 'src', 'visuals', 'drawing-context.js')),
      loader: 'js',
      resolveDir: dirname(args.path),
    }));
  },
};

// The HD sprite table is built from the pinned player library before
// anything is written: a library whose sprite layout no longer fits stops the
// build.
const webamp_map = join(here, 'node_modules', 'webamp', 'built', 'webamp.bundle.js.map');
const sprite_table = await hd_sprite_table(esbuild, webamp_map);
// The base skin's parse, which a first start hands to the player.
const base_parse = parse_base_skin(readFileSync(join(here, 'skins', 'VELMO.wsz')), (await library_layout(esbuild, webamp_map)).sprites);

rmSync(out, { recursive: true, force: true });
mkdirSync(join(out, 'assets'), { recursive: true });

const bundling = {
  absWorkingDir: here,
  bundle: true,
  splitting: true,
  format: 'esm',
  target: ['safari16'],
  minify: true,
  // Maps beside the bundles, never linked from them, for tools that name a
  // position in the running page by its source.
  sourcemap: process.env.VELMO_WEB_SOURCEMAP === '1' ? 'external' : false,
  outdir: join(out, 'assets'),
  entryNames: '[name]-[hash]',
  chunkNames: '[name]-[hash]',
  assetNames: '[name]-[hash]',
  publicPath: '/assets',
  metafile: true,
  logLevel: 'warning',
};

// The workers (one reads the preset packs away from the page, one draws the
// presets) are built first, so the page's bundle can carry their addresses.
const worker_entries = { 'presets-worker': 'src/visuals/presets-worker.js', 'visuals-worker': 'src/visuals/visuals-worker.js' };
const worker = await esbuild.build({ ...bundling, entryPoints: worker_entries, plugins: [patch_butterchurn_plugin] });
const worker_url = (entry) => {
  const file = Object.keys(worker.metafile.outputs)
    .find((f) => resolve(here, worker.metafile.outputs[f].entryPoint ?? '') === resolve(here, worker_entries[entry]));
  return '/' + relative(out, resolve(here, file)).split('\\').join('/');
};

const result = await esbuild.build({
  ...bundling,
  entryPoints: entries,
  loader: { '.png': 'file', '.wsz': 'file', '.woff2': 'file', '.svg': 'file' },
  define: {
    'globalThis.__VEL_PRESETS_WORKER__': JSON.stringify(worker_url('presets-worker')),
    'globalThis.__VEL_VISUALS_WORKER__': JSON.stringify(worker_url('visuals-worker')),
  },
  plugins: [patch_webamp_plugin, patch_butterchurn_plugin, hd_sprite_table_plugin(sprite_table), base_skin_parse_plugin(base_parse)],
});

// entry name -> { js, css, preloads }
const built = {};
for (const [file, info] of Object.entries(result.metafile.outputs)) {
  if (!info.entryPoint) continue;
  const name = Object.keys(entries).find((k) => resolve(here, entries[k]) === resolve(here, info.entryPoint));
  if (!name) continue;
  const url = (p) => '/' + relative(out, resolve(here, p)).split('\\').join('/');
  built[name] = {
    js: url(file),
    css: info.cssBundle ? url(info.cssBundle) : null,
    preloads: info.imports.filter((i) => i.kind === 'import-statement').map((i) => url(i.path)),
  };
}

// The splash page carries the logo inside itself, so it shows at once.
const logo_address = 'data:image/png;base64,' + readFileSync(join(here, 'assets', 'icons', 'logo-256.png')).toString('base64');

// The policy goes right after the character set, before anything it governs.
function with_content_policy(text, page) {
  const charset = '<meta charset="UTF-8">';
  if (text.split(charset).length !== 2) throw new Error(`${page}: no single ${charset} to put the content policy after`);
  return text.replace(charset, `${charset}\n    <meta http-equiv="Content-Security-Policy" content="${content_policy(page, maker_url)}">`);
}

function fill_template(text, page) {
  return with_content_policy(text, page)
    .replaceAll('{{logo.png}}', logo_address)
    .replace(/\{\{(\w+)\.js\}\}/g, (_, n) => need(n, page).js)
    .replace(/\{\{(\w+)\.css\}\}/g, (_, n) => need(n, page).css ?? '')
    .replace(/\{\{preload:(\w+)\}\}/g, (_, n) =>
      need(n, page).preloads.map((p) => `<link rel="modulepreload" crossorigin href="${p}">`).join('\n    '));
}

function need(name, page) {
  if (!built[name]) throw new Error(`${page}: no bundle named ${name}`);
  return built[name];
}

function copy_pages(from, to) {
  for (const entry of readdirSync(from)) {
    const src = join(from, entry);
    const dst = join(to, entry);
    if (statSync(src).isDirectory()) {
      mkdirSync(dst, { recursive: true });
      copy_pages(src, dst);
    } else if (entry.endsWith('.html')) {
      writeFileSync(dst, fill_template(readFileSync(src, 'utf8'), relative(join(here, 'pages'), src)));
    } else {
      cpSync(src, dst);
    }
  }
}

copy_pages(join(here, 'pages'), out);
if (existsSync(join(here, 'assets'))) cpSync(join(here, 'assets'), join(out, 'assets'), { recursive: true });
// What went into the bundles, for the licence notices (a dot file: not embedded).
const metafile = {
  inputs: { ...worker.metafile.inputs, ...result.metafile.inputs },
  outputs: { ...worker.metafile.outputs, ...result.metafile.outputs },
};
writeFileSync(join(out, '.metafile.json'), JSON.stringify(metafile));
writeFileSync(join(out, '.built'), new Date().toISOString() + '\n');
