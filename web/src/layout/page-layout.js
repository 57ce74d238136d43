// The layout state the zoom, the fill layout, mini mode and the window
// reactions share, and the player's windows as they see them: their states,
// the box they cover on the stage, and the store actions that move them.

import { stage_correction, windows_box } from './layout.js';
import { ui_settings } from '../settings/settings.js';

export const layout = {
  // The player zoom, the fill layout's scale, the playlist's and the main and
  // equalizer windows' own scales, and the top scale's basis.
  zoom: 1,
  fill_scale: 1,
  playlist_scale: 1,
  top_scale: 1,
  top_basis: 1,
  // The cover square beside the main window and equalizer (player
  // coordinates and side), or null.
  cover: null,
  // The windows stand where the fill layout put them, at its scales.
  filled: false,
  // The native size last sent for mini mode; 0 x 0 is none.
  mini_sent: { width: 0, height: 0 },
  // The playlist's height in steps while in mini mode.
  mini_playlist_height: 3,
};

let get_player = () => null;

export function link_layout_player(get) {
  get_player = get;
}

export const layout_player = () => get_player();

// The windows' states by id, or null before the player exists.
export function window_states() {
  return get_player()?.store.getState().windows.genWindows ?? null;
}

export const in_mini_mode = () => ui_settings.mini === true;
// The player size setting: 0 is Fill.
export const size_setting = () => (Number.isFinite(ui_settings.size) ? ui_settings.size : 0);
// The full-page visuals cover the player and its well while they run.
export const visuals_on_screen = () => document.body.classList.contains('saver');

// The page zoom the back end applies for the stored text size: 1 when it is
// not a number, held within 0.5..2 as the back end holds it.
export function text_size() {
  const k = Number(ui_settings.textSize);
  return Number.isFinite(k) && k > 0 ? Math.max(0.5, Math.min(2, k)) : 1;
}
export const own_skin_on = () => document.body.classList.contains('velc');
export const stage_element = () => document.getElementById('stage');

export function stage_size() {
  const stage = stage_element();
  return { W: stage?.clientWidth ?? 0, H: stage?.clientHeight ?? 0 };
}

// All moves of a pass in one action.
export function move_windows(positions) {
  if (Object.keys(positions).length) get_player()?.store.dispatch({ type: 'UPDATE_WINDOW_POSITIONS', positions });
}

export function resize_windows(sizes) {
  const windows = window_states();
  for (const [window_id, size] of Object.entries(sizes)) {
    if (windows?.[window_id]?.canResize) get_player().store.dispatch({ type: 'WINDOW_SIZE_CHANGED', windowId: window_id, size });
  }
}

// Every window moved by (dx, dy) player pixels.
export function shift_windows(dx, dy) {
  const windows = window_states() ?? {};
  const positions = {};
  for (const [id, w] of Object.entries(windows)) positions[id] = { x: w.position.x + dx, y: w.position.y + dy };
  move_windows(positions);
}

// The cover well's box on the stage, in page pixels, when it shows.
function cover_well_box() {
  const well = document.getElementById('vel-art');
  const stage = stage_element();
  if (!well || !stage || well.offsetParent === null) return null;
  const r = well.getBoundingClientRect();
  const s = stage.getBoundingClientRect();
  return { left: r.left - s.left, top: r.top - s.top, right: r.right - s.left, bottom: r.bottom - s.top };
}

// The box the open windows and the shown cover well cover, relative to the
// stage, in page pixels; null when nothing is open.
export function player_box() {
  const windows = window_states();
  if (!windows) return null;
  const box = windows_box(windows, {
    own: own_skin_on(),
    zoom: layout.zoom,
    playlist_scale: layout.playlist_scale,
    top_scale: layout.top_scale,
  });
  const well = cover_well_box();
  if (!box || !well) return box ?? well;
  return {
    left: Math.min(box.left, well.left),
    top: Math.min(box.top, well.top),
    right: Math.max(box.right, well.right),
    bottom: Math.max(box.bottom, well.bottom),
  };
}

// --kpl and --ktop scale the playlist and the main and equalizer windows;
// --plfont is the clear-text playlist font and the playlist strip's unit.
export function write_layout_properties() {
  const root = document.documentElement.style;
  root.setProperty('--kpl', layout.playlist_scale.toFixed(4));
  root.setProperty('--ktop', layout.top_scale.toFixed(4));
  root.setProperty('--plfont', `${Math.min(11, 13.5 / (layout.zoom * layout.playlist_scale)).toFixed(2)}px`);
}

// Back inside the stage, outside mini mode, when the player sticks out.
export function keep_in_stage() {
  if (in_mini_mode()) return;
  const box = player_box();
  if (!box) return;
  const { dx, dy } = stage_correction(box, stage_size());
  if (Math.abs(dx) >= 1 || Math.abs(dy) >= 1) shift_windows(-dx / layout.zoom, -dy / layout.zoom);
}
