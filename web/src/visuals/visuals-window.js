// The visuals window's own menu and keys. A right-click in the window offers
// the next preset, a random one, the list of presets, full screen and
// closing the window (the player's own menu there offered a desktop display
// that could not be left); keys pressed in the window act on the visuals
// only: the player's keys (Space pauses, L adds songs) leave them alone.

import { close_popup, inside_window, open_popup } from '../dialogs/popup-menu.js';
import { toggle_window } from '../player/window-state.js';
import { show_notice } from '../top-bar/messages.js';
import { held_presets } from './preset-cost.js';
import { next_preset_index, pick_preset, random_preset_index, select_preset, takes_among } from './preset-choice.js';
import { start_full_visuals } from './visuals.js';

// The element that takes the visuals window's focus: the window and what it
// shows (the preset list included).
const visuals_window = () => document.querySelector('#webamp .gen-window')?.parentElement ?? null;

const in_visuals_window = (target) => {
  const win = visuals_window();
  return !!win && target instanceof Node && win.contains(target);
};

const plain_key = (e) => !e.ctrlKey && !e.altKey && !e.metaKey;

// Whether a key is the visuals window's: pressed there while it is the
// player's window in front (a click on another player window leaves the
// keyboard focus where it was), without Ctrl, Alt or the logo key (the
// page's window shortcuts keep working there).
export const visuals_window_key = (e) => plain_key(e) && in_visuals_window(e.target)
  && !!document.querySelector('#webamp .gen-window.selected');

const place_at = (x, y) => (el) => {
  const { left, top } = inside_window(x, y, el.offsetWidth, el.offsetHeight, 2);
  Object.assign(el.style, { left: `${left}px`, top: `${top}px` });
};

// The list of presets: the one picked is shown whatever it costs; one that
// held the page on this computer is greyed, and picking it says so.
function preset_list(store, x, y) {
  const { presets, currentPresetIndex } = store.getState().milkdrop;
  const entries = presets.map((p, index) => {
    const held = held_presets.has(p.name);
    return {
      label: p.name,
      marked: index === currentPresetIndex,
      cls: held ? 'disabled' : undefined,
      title: held ? 'Held the page on this computer: not shown here' : undefined,
      act: held
        ? () => show_notice(`The preset "${p.name}" held the page on this computer: it is not shown here`, 'warn')
        : () => pick_preset(store, index),
    };
  });
  const el = open_popup('ml-menu vel-eject vel-presets', entries, place_at(x, y));
  el.querySelector('.item.on')?.scrollIntoView({ block: 'center' });
}

function menu_entries(store, x, y) {
  const pick = (choose) => () => {
    const { presets, currentPresetIndex } = store.getState().milkdrop;
    const index = choose(presets, currentPresetIndex, takes_among(presets));
    if (index >= 0) select_preset(store, index);
  };
  const has_presets = store.getState().milkdrop.presets.length > 0;
  return [
    { label: 'Next preset', title: 'The next preset of the list (Space)', disabled: !has_presets, act: pick(next_preset_index) },
    { label: 'Random preset', title: 'A preset picked at random', disabled: !has_presets, act: pick(random_preset_index) },
    { label: 'Presets...', title: 'Pick a preset from the list (L in the window: the list for the keys)', disabled: !has_presets, act: () => preset_list(store, x, y) },
    '-',
    { label: 'Full screen', title: 'Visuals full screen - any key or mouse movement exits', act: () => start_full_visuals() },
    { label: 'Close', title: 'Close the visuals window', act: () => toggle_window('milkdrop') },
  ];
}

// `store()` answers the player's store, null before the player exists.
export function install_visuals_window(store) {
  addEventListener('contextmenu', (e) => {
    const in_window = in_visuals_window(e.target);
    const on_desktop = e.target instanceof Element && !!e.target.closest('.webamp-desktop');
    if (!in_window && !on_desktop) return;
    e.preventDefault();
    e.stopPropagation();
    const player = store();
    if (!in_window || !player) return;
    close_popup();
    open_popup('ml-menu vel-eject', menu_entries(player, e.clientX, e.clientY), place_at(e.clientX, e.clientY));
  }, true);
  // Past the window's own key handling, a key of the window goes no further:
  // the player's hot keys listen on the document.
  document.body.addEventListener('keydown', (e) => {
    if (visuals_window_key(e)) e.stopPropagation();
  });
}
