// The parts of an area that no cover hides, as rectangles: the backdrop
// draws only where it can be seen. Rectangles are {left, top, right, bottom}.

// `area` less `cover`: up to four rectangles, above, below, left and right of it.
function subtract(area, cover) {
  const top = Math.max(area.top, cover.top);
  const bottom = Math.min(area.bottom, cover.bottom);
  const left = Math.max(area.left, cover.left);
  const right = Math.min(area.right, cover.right);
  if (left >= right || top >= bottom) return [area];
  return [
    { left: area.left, top: area.top, right: area.right, bottom: top },
    { left: area.left, top: bottom, right: area.right, bottom: area.bottom },
    { left: area.left, top, right: left, bottom },
    { left: right, top, right: area.right, bottom },
  ].filter((r) => r.right - r.left > 0 && r.bottom - r.top > 0);
}

export function uncovered_parts(area, covers) {
  let parts = [area].filter((r) => r.right > r.left && r.bottom > r.top);
  for (const cover of covers) parts = parts.flatMap((part) => subtract(part, cover));
  return parts;
}

const grow = (r, by) => ({ left: r.left - by, top: r.top - by, right: r.right + by, bottom: r.bottom + by });

// The uncovered parts wide enough to show something: every point of `area`
// that lies in a `side` x `side` square of it no cover reaches. The slivers
// between windows laid side by side drop out, where a moving scene would show
// as a flickering line and cost as much as a whole one. The parts found in
// the area shrunk by half a side, away from the covers grown by as much, each
// grown back: they may overlap one another, never a cover.
export function roomy_parts(area, covers, side) {
  const half = side / 2;
  return uncovered_parts(grow(area, -half), covers.map((c) => grow(c, half))).map((r) => grow(r, half));
}

// The smallest rectangle holding every part; null when there is none.
export function bounds_of(parts) {
  if (parts.length === 0) return null;
  return {
    left: Math.min(...parts.map((r) => r.left)),
    top: Math.min(...parts.map((r) => r.top)),
    right: Math.max(...parts.map((r) => r.right)),
    bottom: Math.max(...parts.map((r) => r.bottom)),
  };
}
