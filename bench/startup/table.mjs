// Prints a table: the first column left-aligned, the others right-aligned,
// then an empty line.
export function table(head, lines) {
  const widths = head.map((_, i) => Math.max(...[head, ...lines].map((l) => String(l[i] ?? '').length)));
  const fmt = (l) => l.map((c, i) => (i === 0 ? String(c).padEnd(widths[i]) : String(c).padStart(widths[i])))
    .join('   ').trimEnd();
  console.log(fmt(head));
  for (const l of lines) console.log(fmt(l));
  console.log('');
}
