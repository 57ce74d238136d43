// The library panel beside the stage: shown or hidden, its width, its docked
// form under the player in mini mode, and the two grips that resize it.

import { docked_library_height, library_width } from '../layout/layout.js';
import { text_size } from '../layout/page-layout.js';
import { set_setting, ui_settings } from '../settings/settings.js';

const DEFAULT_WIDTH = 560;

// What the panel asks of the rest of the page: refit the mini window after
// the docked library changed size, and tell the browser it shows again (it
// loads its listing the first time, and otherwise keeps what it shows).
let hooks = { refit_mini() {}, shown() {} };

const panel = () => document.getElementById('lib');
const in_mini = () => ui_settings.mini === true;

const library_docked = () => in_mini() && ui_settings.miniLib === true;

// The panel's width for the page's current width (outside mini mode). The
// rule and the stored width are in window pixels: a larger text size makes
// the panel's text larger, not the panel wider at the player's cost.
export function set_library_width() {
  const el = panel();
  if (!el) return;
  const stored = Number(ui_settings.libWidth);
  const k = text_size();
  el.style.width = `${library_width(innerWidth * k, Number.isFinite(stored) ? stored : DEFAULT_WIDTH) / k}px`;
}

export function apply_library_display() {
  const el = panel();
  if (!el) return;
  const mini = in_mini();
  const docked = library_docked();
  document.body.classList.toggle('minilib', docked);
  el.classList.toggle('compact', docked);
  el.style.display = (mini ? docked : ui_settings.libOpen !== false) ? '' : 'none';
  if (!mini) {
    set_library_width();
    el.style.height = '';
    const stage = document.getElementById('stage');
    if (stage) stage.style.height = '';
  }
  for (const b of document.querySelectorAll('#bar button.lib')) b.classList.toggle('on', ui_settings.libOpen !== false);
  for (const b of document.querySelectorAll('#ministrip .lib')) b.classList.toggle('on', docked);
  dispatchEvent(new Event('resize'));
}

// Alt+L, LIBRARY and the mini strip's LIB: outside mini mode the panel beside
// the stage, in mini mode the library docked under the player.
export function toggle_library() {
  if (in_mini()) {
    set_setting('miniLib', !library_docked());
    apply_library_display();
    if (library_docked()) hooks.shown();
    hooks.refit_mini();
  } else {
    set_setting('libOpen', ui_settings.libOpen === false);
    apply_library_display();
    if (ui_settings.libOpen !== false) hooks.shown();
  }
}

// A left-button drag on `grip` reports each move's distance from the press.
function drag_grip(grip, on_start, on_move) {
  grip.addEventListener('pointerdown', (e) => {
    if (e.button !== 0) return;
    e.preventDefault();
    e.stopPropagation();
    grip.setPointerCapture(e.pointerId);
    const from = { x: e.clientX, y: e.clientY };
    on_start();
    const move = (m) => on_move(m.clientX - from.x, m.clientY - from.y);
    const end = () => {
      grip.removeEventListener('pointermove', move);
      grip.removeEventListener('pointerup', end);
      grip.removeEventListener('pointercancel', end);
    };
    grip.addEventListener('pointermove', move);
    grip.addEventListener('pointerup', end);
    grip.addEventListener('pointercancel', end);
  });
}

function add_grips(el) {
  const side = Object.assign(document.createElement('div'), { className: 'lib-grip', title: 'Drag to change the library\'s width' });
  let start_width = 0;
  drag_grip(side, () => { start_width = el.getBoundingClientRect().width; }, (dx) => {
    // The stored width is the dragged one, in window pixels; the width rule
    // limits what shows.
    set_setting('libWidth', Math.round((start_width - dx) * text_size()));
    apply_library_display();
  });

  const top = Object.assign(document.createElement('div'), { className: 'lib-grip-top', title: 'Drag to change the library\'s height' });
  let start_height = 0;
  drag_grip(top, () => { start_height = docked_library_height(ui_settings.miniLibH); }, (_dx, dy) => {
    set_setting('miniLibH', docked_library_height(Math.round(start_height - dy)));
    hooks.refit_mini();
  });
  el.append(side, top);
}

// At page load, before the player exists: the grips and the panel as the
// settings leave it.
export function init_library_panel(page_hooks = {}) {
  hooks = { ...hooks, ...page_hooks };
  const el = panel();
  if (!el) return;
  add_grips(el);
  apply_library_display();
}
