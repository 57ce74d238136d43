// The parts of the licence notices: the JavaScript packages the build
// bundled, the packages carried inside the player library's bundle, the
// native libraries the program is linked with, the preset authors, and the
// finished text.
import { createRequire } from 'node:module';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join, resolve } from 'node:path';

import { preset_map } from '../../web/src/visuals/preset-map.js';
import { read_debian_copyright } from './debian-copyright.mjs';
import { standard_text } from './licence-texts.mjs';

const RULE = 60;

// "node_modules/@scope/name/lib/x.js" -> { name: "@scope/name", root: ".../node_modules/@scope/name" }
function package_of(path) {
  const parts = path.split(/[\\/]/);
  const at = parts.lastIndexOf('node_modules');
  if (at < 0 || at + 1 >= parts.length) return null;
  const length = parts[at + 1].startsWith('@') ? 2 : 1;
  const name = parts.slice(at + 1, at + 1 + length).join('/');
  return { name, root: parts.slice(0, at + 1 + length).join('/') };
}

// A repository field as a browsable address.
function source_address(pkg) {
  const repo = typeof pkg.repository === 'string' ? pkg.repository : pkg.repository?.url;
  if (repo) {
    const short = /^(?:github:)?([\w.-]+\/[\w.-]+)$/.exec(repo);
    if (short) return `https://github.com/${short[1]}`;
    return repo.replace(/^git\+/, '').replace(/^git:\/\//, 'https://').replace(/\.git$/, '');
  }
  return pkg.homepage ?? `https://www.npmjs.com/package/${pkg.name}`;
}

const licence_of = (pkg) => (typeof pkg.license === 'string' ? pkg.license : pkg.license?.type) ?? null;
const author_of = (pkg) => (typeof pkg.author === 'string' ? pkg.author : pkg.author?.name) ?? null;

function licence_file(root) {
  const name = readdirSync(root).find((f) => /^(licen[cs]e|copying)(\.\w+)?$/i.test(f));
  return name ? readFileSync(join(root, name), 'utf8').replace(/\s+$/, '') : null;
}

// The packages whose files the build bundled (from esbuild's metafile, paths
// relative to `root`), each with its licence text: the package's own file,
// or the standard text of its licence for its author.
export function bundled_packages(metafile, root) {
  const found = new Map();
  for (const input of Object.keys(metafile.inputs)) {
    const at = package_of(input);
    if (!at || found.has(at.root)) continue;
    const dir = resolve(root, at.root);
    const pkg = JSON.parse(readFileSync(join(dir, 'package.json'), 'utf8'));
    const licence = licence_of(pkg);
    const text = licence_file(dir) ?? standard_text(licence, `Copyright (c) ${author_of(pkg) ?? `the ${pkg.name} authors`}`);
    if (text == null) throw new Error(`${pkg.name}: no licence file and no standard text for "${licence}"`);
    found.set(at.root, {
      name: pkg.name, version: pkg.version, licence: licence ?? 'see its licence text', source: source_address(pkg), texts: [text],
    });
  }
  return [...found.values()].sort((a, b) => a.name.localeCompare(b.name) || a.version.localeCompare(b.version));
}

// The bundled files among the metafile's inputs that carry a source map
// naming packages of their own (".pnpm/<name>@<version>/node_modules/<name>/").
export function packages_inside_bundles(metafile, root, table) {
  const found = new Map();
  for (const input of Object.keys(metafile.inputs)) {
    const map_file = resolve(root, input) + '.map';
    if (!package_of(input) || !existsSync(map_file)) continue;
    const { sources = [] } = JSON.parse(readFileSync(map_file, 'utf8'));
    for (const source of sources) {
      const m = /\.pnpm\/([^/]+)\/node_modules\/((?:@[^/]+\/)?[^/]+)\//.exec(source);
      if (!m) continue;
      const [, folder, name] = m;
      const prefix = name.replace('/', '+') + '@';
      if (!folder.startsWith(prefix)) continue;
      const version = folder.slice(prefix.length).split('_')[0];
      const key = `${name}@${version}`;
      if (found.has(key)) continue;
      const known = table[name];
      if (!known) throw new Error(`${name} ${version} is bundled inside ${input} but missing from the table of bundled packages`);
      found.set(key, {
        name, version, licence: known.licence, source: known.source,
        texts: [standard_text(known.licence, known.copyright)],
      });
    }
  }
  return [...found.values()].sort((a, b) => a.name.localeCompare(b.name) || a.version.localeCompare(b.version));
}

// The preset names of the pack scripts among the metafile's inputs, each name
// once, as the page's own pack loader reads them.
export function preset_names(metafile, root) {
  const require = createRequire(import.meta.url);
  // The pack scripts are browser builds that attach to `self`.
  globalThis.self ??= globalThis;
  const names = new Set();
  for (const input of Object.keys(metafile.inputs)) {
    if (!/butterchurn-presets[\\/]dist[\\/][^\\/]+\.js$/.test(input)) continue;
    const map = preset_map(require(resolve(root, input)));
    for (const name of Object.keys(map ?? {})) names.add(name);
  }
  return [...names];
}

// Authors by the text before a name's first " - ", without regard to case
// (the first spelling met is shown); names without one count as `null`.
export function preset_authors(names) {
  const counts = new Map();
  for (const name of names) {
    const cut = name.indexOf(' - ');
    const author = cut > 0 ? name.slice(0, cut).trim() : null;
    const key = author?.toLowerCase() ?? null;
    const entry = counts.get(key) ?? { author, count: 0 };
    entry.count += 1;
    counts.set(key, entry);
  }
  return [...counts.values()].sort((a, b) =>
    (a.author === null) - (b.author === null) || b.count - a.count || a.author.localeCompare(b.author));
}

// The native libraries: `modules` are pkg-config names (a version condition
// after the name is dropped), `cmake` maps a find_package name to its CMake
// folder. `system` answers the questions asked of pkg-config and dpkg.
export function native_libraries({ modules, cmake }, system) {
  const names = modules.map((m) => m.replace(/\s*[<>=].*$/, ''));
  const wanted = [
    ...system.pkg_modules(names).map((found, i) => ({ what: names[i], ...found })),
    ...Object.entries(cmake).map(([name, folder]) => ({ what: name, name, file: folder, version: null })),
  ];
  const owners = system.owners(wanted.map((w) => w.file));
  for (const w of wanted) {
    if (!owners.has(w.file)) throw new Error(`${w.what}: no Debian package owns ${w.file}`);
  }
  const all_fields = system.package_fields(wanted.map((w) => owners.get(w.file)));
  return wanted.map((w) => {
    const owner = owners.get(w.file);
    const fields = all_fields.get(owner) ?? { version: '', homepage: '' };
    const copyright = system.copyright(owner);
    if (copyright == null) throw new Error(`${w.what}: ${owner} has no copyright file`);
    let read;
    try {
      read = read_debian_copyright(copyright, system.common_licence);
    } catch (e) {
      throw new Error(`${w.what}: ${owner}: ${e.message}`, { cause: e });
    }
    const source = fields.homepage || read.source;
    if (!source) throw new Error(`${w.what}: ${owner} names no source address`);
    return {
      name: w.name,
      // The upstream part of a Debian version: "1.74.0+ds1-18.1" -> "1.74.0".
      version: w.version ?? fields.version.replace(/^\d+:/, '').replace(/-[^-]*$/, '').replace(/[+~](ds|dfsg).*$/i, ''),
      licence: read.licence ?? 'see its licence text',
      source,
      texts: read.texts.map((t) => t.text),
    };
  });
}

const heading = (title) => `${title}\n${'-'.repeat(RULE)}\n`;
const label = (p) => `${p.name} ${p.version}`;

function package_lines(list) {
  const width = Math.max(...list.map((p) => label(p).length)) + 2;
  // A very long licence expression does not push every address out.
  const licence_width = Math.min(Math.max(...list.map((p) => p.licence.length)), 30) + 2;
  return list.map((p) => `  ${label(p).padEnd(width)}${p.licence.padEnd(licence_width)}${p.source}`.trimEnd()).join('\n') + '\n';
}

// One block per distinct text, with every package that uses it.
function licence_blocks(list) {
  const blocks = new Map();
  for (const p of list) {
    for (const text of p.texts) {
      const users = blocks.get(text) ?? [];
      if (!users.includes(label(p))) users.push(label(p));
      blocks.set(text, users);
    }
  }
  return [...blocks].map(([text, users]) => `Used by: ${users.join(', ')}\n\n${text}\n`).join('\n\n');
}

// The finished notices. `presets` is the presets package's entry, `player`
// the player library's.
export function notices_text({ presets, authors, player, javascript, native }) {
  const total = authors.reduce((n, a) => n + a.count, 0);
  const author_lines = authors
    .map((a) => `  ${String(a.count).padStart(4)}  ${a.author ?? '(no author in the preset\'s name)'}`)
    .join('\n');
  return [
    `VELMO - third-party software and credits\n${'='.repeat(RULE)}\n`,
    'VELMO is built with the work of the people and projects listed below. Each\n'
      + 'keeps its own licence; the versions are those this copy was built with, and\n'
      + 'the licence texts follow at the end.\n',
    heading('VISUAL PRESETS')
      + `The visuals play the ${total} presets of ${label(presets)} (${presets.licence},\n`
      + `${presets.source}), made by these authors (number of presets):\n\n${author_lines}\n`,
    heading('SKINS')
      + 'The built-in skins were drawn for VELMO. Skins that you add belong to their\n'
      + 'authors and keep their own terms.\n',
    heading('OTHER')
      + `The player windows are drawn by ${label(player)} (${player.licence}, ${player.source}),\n`
      + 'as modified here: the build changes parts of its bundle for VELMO.\n'
      + 'Pages are shown by the system\'s web view, WebKitGTK, under its own licence\n'
      + 'terms (see NATIVE LIBRARIES and LICENCE TEXTS).\n',
    heading('JAVASCRIPT PACKAGES') + package_lines(javascript),
    heading('NATIVE LIBRARIES') + package_lines(native),
    heading('LICENCE TEXTS') + licence_blocks([...javascript, ...native]),
  ].join('\n');
}

// The whole notices from esbuild's `metafile` (paths relative to `root`),
// the native libraries asked of `system`, and the `table` of packages
// bundled inside other bundles.
export function make_notices({ metafile, root, modules, cmake, system, table }) {
  const packages = bundled_packages(metafile, root);
  const find = (name) => {
    const found = packages.find((p) => p.name === name);
    if (!found) throw new Error(`${name} is not among the bundled packages`);
    return found;
  };
  const javascript = [...packages, ...packages_inside_bundles(metafile, root, table)]
    .sort((a, b) => a.name.localeCompare(b.name) || a.version.localeCompare(b.version));
  return notices_text({
    presets: find('butterchurn-presets'),
    authors: preset_authors(preset_names(metafile, root)),
    player: find('webamp'),
    javascript,
    native: native_libraries({ modules, cmake }, system),
  });
}
