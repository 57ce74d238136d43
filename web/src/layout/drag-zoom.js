// The player works out window moves and resizes from raw mouse coordinates,
// which the CSS zoom distorts. While such a drag runs, every mousemove is
// replaced by one whose distance from the press is divided by the zoom that
// applies to the dragged part; the replacements are let through.

import { in_mini_mode, layout } from './page-layout.js';

// What a press on `target` drags, or null for a press this does not correct.
function press_kind(target, { shift = false, ctrl = false, mini = false } = {}) {
  if (!(target instanceof Element) || !target.closest('#webamp')) return null;
  if (!shift && !ctrl && target.closest('.playlist-tracks .track-cell.selected')) return 'tracks';
  if (target.closest('#playlist-resize-target, .playlist-resize-target')) return 'playlist-corner';
  if (target.closest('#marquee')) return 'marquee';
  if (target.closest('#gen-resize-target, .gen-resize-target')) return 'corner';
  if (target.classList.contains('draggable') && !mini) return 'title';
  return null;
}

// The zoom a drag of that kind sees: the playlist's and the top windows' own
// scales come on top of the player zoom.
export function drag_factor(kind, { zoom, playlist_scale, top_scale }) {
  if (kind === 'tracks' || kind === 'playlist-corner') return zoom * playlist_scale;
  if (kind === 'marquee') return zoom * top_scale;
  return zoom;
}

const replacements = new WeakSet();

export function install_drag_correction() {
  let start = null;
  addEventListener('mousedown', (e) => {
    start = null;
    if (e.button !== 0) return;
    const kind = press_kind(e.target, { shift: e.shiftKey, ctrl: e.ctrlKey, mini: in_mini_mode() });
    if (!kind) return;
    const factor = drag_factor(kind, layout);
    if (Math.abs(factor - 1) >= 0.001) start = { x: e.clientX, y: e.clientY, factor };
  }, true);
  addEventListener('mousemove', (e) => {
    if (!start || replacements.has(e)) return;
    e.stopImmediatePropagation();
    const moved = new MouseEvent('mousemove', {
      bubbles: true,
      cancelable: true,
      clientX: start.x + (e.clientX - start.x) / start.factor,
      clientY: start.y + (e.clientY - start.y) / start.factor,
      screenX: e.screenX,
      screenY: e.screenY,
      button: e.button,
      buttons: e.buttons,
      shiftKey: e.shiftKey,
      ctrlKey: e.ctrlKey,
      altKey: e.altKey,
      metaKey: e.metaKey,
    });
    replacements.add(moved);
    (e.target instanceof EventTarget ? e.target : window).dispatchEvent(moved);
  }, true);
  addEventListener('mouseup', () => { start = null; }, true);
}
