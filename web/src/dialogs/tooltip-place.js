// Where the page's tooltip goes, apart from the page.

const MARGIN = 2;
const BELOW_POINTER = 18;
const BESIDE_MENU = 4;

const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
const clamp = (v, lo, hi) => Math.max(lo, Math.min(hi, v));

// Where a tip of `size` {w, h} goes in a page of `page` {w, h}, as a box
// {left, top, right, bottom}, or null when it must not show. `pointer` is
// {x, y}; `menus` the boxes of the open menus; `own_menu` the box of the
// open menu the hovered element is in, or null.
export function tip_place({ pointer, size, page, menus, own_menu }) {
  const fit = (left, top) => {
    const l = clamp(left, MARGIN, Math.max(MARGIN, page.w - size.w - MARGIN));
    const t = clamp(top, MARGIN, Math.max(MARGIN, page.h - size.h - MARGIN));
    return { left: l, top: t, right: l + size.w, bottom: t + size.h };
  };
  const free = (box) => !menus.some((m) => overlaps(box, m));
  if (own_menu) {
    const y = pointer.y - size.h / 2;
    return [fit(own_menu.right + BESIDE_MENU, y), fit(own_menu.left - BESIDE_MENU - size.w, y)].find(free) ?? null;
  }
  // Below the pointer, or above it where the window ends first.
  const below = pointer.y + BELOW_POINTER;
  const above = pointer.y - BELOW_POINTER - size.h;
  const tops = below + size.h <= page.h - MARGIN ? [below, above] : [above, below];
  return tops.map((top) => fit(pointer.x, top)).find(free) ?? null;
}
