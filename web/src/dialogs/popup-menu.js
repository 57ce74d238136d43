// The page's small menus (the library's row menu, the playlist's thumb
// pop-up and right-click menu, the visuals window's right-click menu, the
// eject and clutter-bar menus): one open at a time, the player's own menus
// closed, closed by a click on an entry (which then runs), by a mouse-down
// anywhere outside or by Escape.

import { close_player_menus } from '../player/player-context-menus.js';

let open_menu = null;

export function close_popup() {
  if (!open_menu) return;
  open_menu.el.remove();
  removeEventListener('mousedown', open_menu.outside, true);
  removeEventListener('keydown', open_menu.escape, true);
  open_menu = null;
}

// `entries` are "-" for a rule or { label, act, title, disabled, danger, marked, cls };
// `place(el)` positions the menu once it is in the page.
export function open_popup(class_name, entries, place) {
  close_popup();
  close_player_menus();
  const el = document.createElement('div');
  el.className = class_name;
  for (const entry of entries) {
    if (entry === '-') {
      el.append(Object.assign(document.createElement('div'), { className: 'sep' }));
      continue;
    }
    const item = document.createElement('div');
    item.className = ['item', entry.disabled && 'disabled', entry.danger && 'danger', entry.marked && 'on', entry.cls].filter(Boolean).join(' ');
    item.textContent = entry.label;
    if (entry.title) item.title = entry.title;
    if (!entry.disabled) {
      item.addEventListener('click', () => {
        close_popup();
        entry.act();
      });
    }
    el.append(item);
  }
  // The player does not see presses inside the menu.
  el.addEventListener('mousedown', (e) => e.stopPropagation());
  el.addEventListener('contextmenu', (e) => e.preventDefault());
  document.body.append(el);
  place(el);
  const outside = (e) => {
    if (!el.contains(e.target)) close_popup();
  };
  addEventListener('mousedown', outside, true);
  // Escape closes the menu and nothing else.
  const escape = (e) => {
    if (e.key !== 'Escape') return;
    e.preventDefault();
    e.stopPropagation();
    close_popup();
  };
  addEventListener('keydown', escape, true);
  open_menu = { el, outside, escape };
  return el;
}

// Keeps a box of `w` x `h` at (x, y) `margin` px inside the window.
export function inside_window(x, y, w, h, margin) {
  return {
    left: Math.max(margin, Math.min(x, innerWidth - w - margin)),
    top: Math.max(margin, Math.min(y, innerHeight - h - margin)),
  };
}
