// Reads a Debian copyright file: the machine-readable form (stanzas of
// fields, continuation lines indented, " ." for an empty line) gives the
// licence of the package's own files and the texts of every licence named;
// any other form is taken whole.

const MACHINE_READABLE = /^Format:\s*\S*copyright-format/i;

// The stanzas as maps of lower-cased field name -> value (continuation lines
// joined with "\n", " ." lines made empty).
function stanzas(text) {
  const out = [];
  let fields = null;
  let last = null;
  for (const line of text.replace(/\r\n/g, '\n').split('\n')) {
    if (/^\s*$/.test(line)) {
      if (fields) out.push(fields);
      fields = null;
      continue;
    }
    if (line.startsWith('#')) continue;
    if (/^[ \t]/.test(line)) {
      if (!last) continue;
      const body = line.trim();
      fields[last] += '\n' + (body === '.' ? '' : body);
      continue;
    }
    const colon = line.indexOf(':');
    if (colon < 0) continue;
    fields ??= {};
    last = line.slice(0, colon).trim().toLowerCase();
    fields[last] = line.slice(colon + 1).trim();
  }
  if (fields) out.push(fields);
  return out;
}

// "GPL-2+ or LGPL-2.1+, and MIT" -> ["GPL-2+", "LGPL-2.1+", "MIT"]; an
// exception stays with its licence ("GPL-2+ with OpenSSL exception").
export function licence_names(expression) {
  return expression
    .split(/\s*,\s*|\s+and\s+|\s+or\s+/i)
    .map((n) => n.replace(/^\(+|\)+$/g, '').trim())
    .filter(Boolean);
}

const head_and_body = (value) => {
  const nl = value.indexOf('\n');
  return nl < 0 ? [value.trim(), ''] : [value.slice(0, nl).trim(), value.slice(nl + 1).replace(/\s+$/, '')];
};

// The text the system keeps for a common licence: "GPL-2+" -> "GPL-2".
function common_licence(name, read_common) {
  const base = name.replace(/\s+with\s+.*$/i, '').replace(/\+$/, '');
  return read_common(base) ?? read_common(base.replace(/\.0$/, '')) ?? null;
}

// { licence, texts: [{ name, text }], source } of a machine-readable file, or
// { licence: null, texts: [{ name: null, text }], source } (the whole file,
// its "downloaded from" address as source) of any other. `read_common(name)`
// answers a text of /usr/share/common-licenses or null. Throws naming the
// licence whose text is nowhere.
export function read_debian_copyright(text, read_common) {
  if (!MACHINE_READABLE.test(text)) {
    const from = /downloaded from[:\s]*\s*(\S+)/i.exec(text);
    return { licence: null, texts: [{ name: null, text: text.replace(/\s+$/, '') }], source: from?.[1] ?? null };
  }
  const all = stanzas(text);
  const header = all.find((s) => s.format) ?? {};
  const files = all.filter((s) => s.files && s.license);
  const standalone = new Map();
  for (const s of all) {
    if (s.files || !s.license) continue;
    const [name, body] = head_and_body(s.license);
    if (body) standalone.set(name.toLowerCase(), body);
  }
  const inline = new Map();
  for (const s of files) {
    const [name, body] = head_and_body(s.license);
    if (body && !inline.has(name.toLowerCase())) inline.set(name.toLowerCase(), body);
  }
  const own = files.find((s) => s.files.split(/\s+/).includes('*')) ?? files[0];
  const names = [...new Set(files.flatMap((s) => licence_names(head_and_body(s.license)[0])))];
  const texts = [];
  const add = (name, text) => {
    if (!texts.some((t) => t.text === text)) texts.push({ name, text });
  };
  for (const name of names) {
    const key = name.toLowerCase();
    const found = standalone.get(key) ?? inline.get(key) ?? common_licence(name, read_common);
    if (found == null) throw new Error(`no text for the licence "${name}"`);
    add(name, found);
    // A short notice that points at the system's full text brings that text.
    for (const [, named] of found.matchAll(/\/usr\/share\/common-licenses\/([\w.+-]*\w)/g)) {
      const full = read_common(named);
      if (full != null) add(named, full.replace(/\s+$/, ''));
    }
  }
  return {
    licence: own ? head_and_body(own.license)[0] : names.join(' and '),
    texts,
    source: header.source ? head_and_body(header.source)[0] : null,
  };
}
