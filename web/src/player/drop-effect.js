// The action the player's windows ask of a drag from another program. The
// player library asked for "link" alone, which a source offering only
// "copy" (as some file managers do) refuses, so nothing was dropped. Each
// window takes a drop however the source offers it: copy where it may,
// else link, else move.
const COPIES = new Set(['copy', 'copyLink', 'copyMove', 'all', 'uninitialized']);
const LINKS = new Set(['link', 'linkMove']);

export function drop_effect(data_transfer) {
  const allowed = String(data_transfer?.effectAllowed ?? 'uninitialized');
  if (COPIES.has(allowed)) return 'copy';
  if (LINKS.has(allowed)) return 'link';
  return allowed === 'move' ? 'move' : 'none';
}
