// The mini strip over the player in mini mode (the name, the window
// buttons, the library, on top, back to full, minimize and close), moving
// the frameless window by the strip or the player's title bars, and the
// grip that zooms the player.

import { minimize, quit, set_on_top, start_drag } from '../back-end/bridge.js';
import { drag_after_move } from '../player/drag-start.js';
import { grip_zoom } from '../layout/layout.js';
import { page_clock } from '../frames/page-frames.js';
import { toggle_library } from '../library/library-panel.js';
import { fit_mini_now } from './mini-fit.js';
import { mini_layout, set_mini_mode } from './mini-mode.js';
import { in_mini_mode, layout, player_box } from '../layout/page-layout.js';
import { on_setting, save_then_quit, set_setting, ui_settings } from '../settings/settings.js';
import { toggle_window } from '../player/window-state.js';
import { apply_zoom } from '../layout/zoom.js';

function mark_mini_top(on) {
  document.querySelector('#ministrip .top')?.classList.toggle('on', on === true);
}

// The strip's TOP and the top bar's ON TOP both show the state; each follows
// the setting.
export function toggle_on_top() {
  const on = ui_settings.onTop !== true;
  set_setting('onTop', on);
  set_on_top(on).catch(() => {});
}

// class, label, title, action, window id for the window buttons' marks.
const BUTTONS = [
  ['eq', 'EQ', 'Equalizer', () => toggle_window('equalizer'), 'equalizer'],
  ['pl', 'PL', 'Playlist', () => toggle_window('playlist'), 'playlist'],
  ['vis', 'VIS', 'Visuals', () => toggle_window('milkdrop'), 'milkdrop'],
  ['lib', 'LIB', 'Library docked under the player (Alt+L)', () => toggle_library()],
  ['top', 'TOP', 'Keep on top of other windows', () => toggle_on_top()],
  ['full', 'FULL', 'Back to the full window with the library (Alt+M)', () => set_mini_mode(false)],
  ['min', '_', 'Minimize', () => minimize().catch(() => {})],
  ['x', 'X', 'Close VELMO', () => save_then_quit(quit)],
];

function strip_element() {
  const strip = document.createElement('div');
  strip.id = 'ministrip';
  const name = document.createElement('span');
  name.className = 'name';
  name.textContent = 'VELMO';
  strip.append(name);
  for (const [cls, label, title, action, w] of BUTTONS) {
    const b = document.createElement('button');
    b.type = 'button';
    b.className = cls;
    b.textContent = label;
    b.title = title;
    if (w) b.dataset.w = w;
    b.addEventListener('click', action);
    strip.append(b);
  }
  return strip;
}

// In mini mode a press on the strip's background or a player title bar
// moves the native window once the pointer has moved; the player never sees it.
function follow_window_moves() {
  addEventListener('mousedown', (e) => {
    if (!in_mini_mode() || e.button !== 0 || !(e.target instanceof Element)) return;
    const on_strip = !!e.target.closest('#ministrip') && !e.target.closest('button');
    const on_title = e.target.classList.contains('draggable') && !!e.target.closest('#webamp');
    if (!on_strip && !on_title) return;
    e.stopPropagation();
    e.preventDefault();
    drag_after_move(e, () => start_drag().catch(() => {}));
  }, true);
}

// Zooms the player by the drag's larger movement over the box of the
// windows, at most once per frame.
function grip_element() {
  const grip = document.createElement('div');
  grip.id = 'mini-grip';
  grip.title = 'Drag to resize - double-click for the normal size';
  grip.addEventListener('mousedown', (e) => {
    if (e.button !== 0) return;
    e.preventDefault();
    const box = player_box();
    const size = box ? { w: box.right - box.left, h: box.bottom - box.top } : { w: 300, h: 200 };
    const z0 = layout.zoom;
    let step_due = false;
    let last = e;
    const step = () => {
      step_due = false;
      const zoom = grip_zoom(z0, size, last.clientX - e.clientX, last.clientY - e.clientY);
      if (zoom === ui_settings.miniZoom) return;
      set_setting('miniZoom', zoom);
      apply_zoom();
      mini_layout();
      setTimeout(fit_mini_now, 0);
    };
    const move = (m) => {
      last = m;
      if (step_due) return;
      step_due = true;
      page_clock().next_frame(step);
    };
    const up = () => {
      removeEventListener('mousemove', move, true);
      removeEventListener('mouseup', up, true);
    };
    addEventListener('mousemove', move, true);
    addEventListener('mouseup', up, true);
  });
  grip.addEventListener('dblclick', () => {
    set_setting('miniZoom', undefined);
    apply_zoom();
    mini_layout();
  });
  return grip;
}

// Once, at start-up: the strip becomes the body's first element.
export function build_mini_strip() {
  if (document.getElementById('ministrip')) return;
  document.body.prepend(strip_element());
  document.body.append(grip_element());
  follow_window_moves();
  mark_mini_top(ui_settings.onTop);
  on_setting('onTop', mark_mini_top);
}
