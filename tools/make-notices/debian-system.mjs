// What the notices ask of the build machine: pkg-config for a module's name,
// version and .pc file; dpkg for the package owning a file, its fields and
// its copyright file; the system's common licence texts.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';

const run = (cmd, args) => execFileSync(cmd, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
const read_or_null = (path) => {
  try {
    return readFileSync(path, 'utf8');
  } catch {
    return null;
  }
};

export const debian_system = {
  // Two pkg-config calls for all modules, each answering a line per module.
  pkg_modules(modules) {
    const versions = run('pkg-config', ['--modversion', ...modules]).trim().split('\n');
    const files = run('pkg-config', ['--path', ...modules]).trim().split('\n');
    return modules.map((module, i) => {
      const name = /^Name:\s*(.+)$/m.exec(readFileSync(files[i], 'utf8'))?.[1].trim() ?? module;
      return { name, version: versions[i], file: files[i] };
    });
  },
  // One dpkg call for all files: "package[:arch]: path" lines.
  owners(files) {
    const owners = new Map();
    let out;
    try {
      out = run('dpkg', ['-S', ...files]);
    } catch (e) {
      out = e.stdout ?? '';
    }
    for (const line of out.split('\n')) {
      const m = /^([^:,\s]+)(?::[^:\s]+)?(?:, [^:]+)?: (.+)$/.exec(line);
      if (m && files.includes(m[2]) && !owners.has(m[2])) owners.set(m[2], m[1]);
    }
    return owners;
  },
  // One dpkg-query call for all packages: package -> { version, homepage }.
  package_fields(packages) {
    const fields = new Map();
    const out = run('dpkg-query', ['-W', '-f', '${Package}\\t${Version}\\t${Homepage}\\n', ...new Set(packages)]);
    for (const line of out.split('\n')) {
      const [pkg, version, homepage = ''] = line.split('\t');
      if (pkg) fields.set(pkg, { version, homepage: homepage.trim() });
    }
    return fields;
  },
  copyright: (pkg) => read_or_null(`/usr/share/doc/${pkg}/copyright`),
  common_licence: (name) => read_or_null(`/usr/share/common-licenses/${name}`)?.replace(/\s+$/, '') ?? null,
};
