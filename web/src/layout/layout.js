// The player's layout arithmetic, over plain objects shaped like the player
// library's window state ({ open, shade, position: { x, y }, size: [w, h] }
// by window id): the player sizes, the fill layout, the stacking snap, the
// library panel's width, the mini grip's zoom and the mini window's size.

const BASE_W = 275;
const BASE_H = 116;
const STEP_W = 25;
const STEP_H = 29;
const SHADE_H = 14;
const OWN_MAIN_H = 109;
const OWN_EQ_H = 87;
const STRIP_H = 14;

// A window's height in player pixels: nothing when closed, the title bar
// when shaded, the own-skin chrome's heights, else the size's steps.
export function window_height(id, win, own) {
  if (!win?.open) return 0;
  if (win.shade) return SHADE_H;
  if (id === 'main') return own ? OWN_MAIN_H : BASE_H;
  if (id === 'equalizer') return own ? OWN_EQ_H : BASE_H;
  return BASE_H + STEP_H * (win.size?.[1] ?? 0);
}

// The player zoom: the mini zoom in mini mode when set, the fill scale for
// Fill (1 in mini mode), 1 for Normal, and whole screen pixels per skin pixel
// for Sharp, Double and Triple. The page zoom does not raise the device
// pixel ratio here, so the text size divides as well.
export function player_zoom({ size = 0, mini = false, mini_zoom, fill_scale = 1, dpr = 1, text_size = 1 }) {
  if (mini && Number.isFinite(mini_zoom)) return Math.max(1, mini_zoom);
  if (size === 0) return mini ? 1 : fill_scale;
  if (size === 1 || size === 2 || size === 3) return size / (dpr * text_size);
  return 1;
}

const clamp = (v, lo, hi) => Math.max(lo, Math.min(hi, v));
const width_steps = (b) => Math.max(0, (b - BASE_W) / STEP_W);
const height_steps = (b) => Math.max(0, (b - BASE_H) / STEP_H);

// The fill layout of the stage (W x H page pixels at left, top): the scale p,
// the playlist and top scales, the cover square and every window's place and
// size. Null when the stage is too small to lay out.
export function fill_plan({ W, H, left = 0, top = 0 }, windows, { own = false, top_scale_setting } = {}) {
  if (W < 100 || H < 60) return null;
  const r = window_height('main', windows.main, own);
  const s = window_height('equalizer', windows.equalizer, own);
  const i = r + s;
  const vis_open = !!windows.milkdrop?.open;
  const pl = windows.playlist;
  const pl_full = !!pl?.open && !pl.shade;
  const pl_strip = !!pl?.open && !!pl.shade;
  const u = pl_full || vis_open;

  let p = u
    ? Math.min((H - 8) / (i + 290), (W - 8) / 550) * 0.7
    : Math.min((W - 8) / BASE_W, (H - 8) / Math.max(i, SHADE_H));
  p = Math.max(1, Math.min(4, Math.floor(p * 50) / 50));

  const d = Math.floor((W - 4) / p);
  const e = Math.floor((H - 4) / p);
  const x0 = Math.round(left / p);
  const y0 = Math.round(top / p);
  const playlist_scale = Math.max(1, Math.min(2, 18 / (13 * p), d / 400));

  const tall = u && i >= 60;
  const basis = tall ? Math.max(1, Math.min(d / (BASE_W + i), (e * 0.55) / i)) : 1;
  const t = tall ? Math.max(0.6, basis * Math.max(0.4, Math.min(1, top_scale_setting ?? 1))) : 1;

  const stack_h = i * t;
  const stack_w = BASE_W * t;
  let q = tall ? Math.min(stack_h, d - stack_w) : 0;
  if (q < 60) q = 0;
  const vis_top_right = vis_open && stack_h >= BASE_H && d - stack_w - q >= BASE_W;

  const positions = { main: { x: x0, y: y0 }, equalizer: { x: x0, y: y0 + r * t } };
  const sizes = {};
  if (vis_top_right) {
    sizes.milkdrop = [width_steps(d - stack_w - q), height_steps(stack_h)];
    positions.milkdrop = { x: x0 + stack_w + q, y: y0 };
  }
  let y = y0 + stack_h;
  const below = e - stack_h;
  const vis_below = vis_open && !vis_top_right;
  if (pl_full) {
    const b = vis_below ? Math.max(BASE_H * playlist_scale, Math.round(below * 0.6)) : below;
    sizes.playlist = [width_steps(d / playlist_scale), height_steps(b / playlist_scale)];
    positions.playlist = { x: x0, y };
    y += Math.max(BASE_H * playlist_scale, b);
  } else if (pl_strip) {
    positions.playlist = { x: x0, y };
    y += SHADE_H * playlist_scale;
  }
  if (vis_below) {
    sizes.milkdrop = [width_steps(d), height_steps(y0 + e - y)];
    positions.milkdrop = { x: x0, y };
  }
  return {
    scale: p,
    stage: [d, e],
    playlist_scale,
    top_scale: t,
    top_basis: basis,
    cover: q > 0 ? { x: x0 + stack_w, y: y0, side: q } : null,
    positions,
    sizes,
  };
}

const STACK = ['main', 'equalizer', 'playlist', 'milkdrop'];

// The heights a window above may have been laid out for.
function candidate_heights(id, win, current) {
  if (win.shade) return [SHADE_H];
  if (id === 'main' || id === 'equalizer') return [BASE_H, OWN_MAIN_H, OWN_EQ_H];
  return [current];
}

// Closes the gaps and overlaps a height change leaves in a stack of windows:
// a window that sat on the bottom of the one above for one of its possible
// heights moves to its current bottom. Whether it sat there is judged from
// where the window above was before this pass, so a whole stack follows a
// move at its top. Answers the moves by window id.
export function snap_moves(windows, own) {
  const at = {};
  const open = STACK.filter((id) => windows[id]?.open);
  for (const id of open) at[id] = { ...windows[id].position };
  const order = [...open].sort((a, b) => at[a].y - at[b].y);
  const moves = {};
  order.forEach((id, k) => {
    for (let j = k - 1; j >= 0; j--) {
      const above = order[j];
      if (Math.abs(at[above].x - at[id].x) > 1) continue;
      const height = window_height(above, windows[above], own);
      const bottom = at[above].y + height;
      const y = at[id].y;
      const was_y = windows[above].position.y;
      const was_on_it = candidate_heights(above, windows[above], height).some((h) => Math.abs(y - (was_y + h)) <= 1.5);
      if (Math.abs(y - bottom) > 0.5 && was_on_it) {
        at[id] = { x: at[id].x, y: bottom };
        moves[id] = at[id];
      }
      break;
    }
  });
  return moves;
}

const resizable = (id) => id === 'playlist' || id === 'milkdrop';

// A window's size in player pixels under the playlist's and the top scale
// (the main window and the equalizer take the top scale).
function window_extent(id, win, own, { playlist_scale = 1, top_scale = 1 } = {}) {
  const scale = id === 'playlist' ? playlist_scale : id === 'milkdrop' ? 1 : top_scale;
  const steps_w = resizable(id) ? win.size?.[0] ?? 0 : 0;
  return { w: (BASE_W + STEP_W * steps_w) * scale, h: window_height(id, win, own) * scale };
}

// The box the open windows cover, in page pixels from the player's origin,
// at the player zoom: the main window and the equalizer take the top scale,
// the playlist its own scale. Windows smaller than 2 x 2 pixels do not count.
// Null when no window counts.
export function windows_box(windows, { own = false, zoom = 1, playlist_scale = 1, top_scale = 1 } = {}) {
  let box = null;
  for (const id of STACK) {
    const win = windows[id];
    if (!win?.open) continue;
    const extent = window_extent(id, win, own, { playlist_scale, top_scale });
    const w = extent.w * zoom;
    const h = extent.h * zoom;
    if (w < 2 || h < 2) continue;
    const left = win.position.x * zoom;
    const top = win.position.y * zoom;
    box = box
      ? { left: Math.min(box.left, left), top: Math.min(box.top, top), right: Math.max(box.right, left + w), bottom: Math.max(box.bottom, top + h) }
      : { left, top, right: left + w, bottom: top + h };
  }
  return box;
}

// One stack at the stage's top left, at 1x, of the windows `ids` (in STACK
// order): the main window, the equalizer and the playlist below each other,
// the visuals window to the right of them when it has room there, else
// below them. The playlist and the visuals window shrink to the stage
// (stage_w x stage_h player pixels), down to their smallest size, the
// playlist also to leave the visuals window its smallest height below it; a
// window that still sticks out moves in, over its neighbours.
function stack_places(windows, ids, own, stage_w, stage_h) {
  const has = (id) => ids.includes(id);
  const steps = (id) => [windows[id].size?.[0] ?? 0, windows[id].size?.[1] ?? 0];
  const fit = (now, room) => Math.min(now, Math.max(0, room));
  const positions = {};
  const sizes = {};
  let top = 0;
  let stack_w = 0;
  for (const id of ['main', 'equalizer'].filter(has)) {
    positions[id] = { x: 0, y: top };
    top += window_height(id, windows[id], own);
    stack_w = BASE_W;
  }
  if (has('playlist')) {
    const [w, h] = steps('playlist');
    sizes.playlist = [fit(w, width_steps(stage_w)), h];
    stack_w = Math.max(stack_w, BASE_W + STEP_W * sizes.playlist[0]);
  }
  const vis = has('milkdrop') ? windows.milkdrop : null;
  const vis_right = !!vis && stage_w - stack_w >= BASE_W;
  const vis_least = vis && !vis_right ? (vis.shade ? SHADE_H : BASE_H) : 0;
  let y = top;
  if (has('playlist')) {
    const pl = windows.playlist;
    if (!pl.shade) sizes.playlist[1] = fit(sizes.playlist[1], height_steps(stage_h - top - vis_least));
    positions.playlist = { x: 0, y };
    y += window_height('playlist', { ...pl, size: sizes.playlist }, own);
  }
  if (vis) {
    const [w, h] = steps('milkdrop');
    const at = vis_right ? { x: stack_w, y: 0 } : { x: 0, y };
    sizes.milkdrop = [fit(w, width_steps(stage_w - at.x)), fit(h, height_steps(stage_h - at.y))];
    positions.milkdrop = at;
  }
  for (const id of ids) {
    const { w, h } = window_extent(id, { ...windows[id], size: sizes[id] ?? windows[id].size }, own);
    const at = positions[id];
    positions[id] = { x: Math.max(0, Math.min(at.x, stage_w - w)), y: Math.max(0, Math.min(at.y, stage_h - h)) };
  }
  return { sizes, positions };
}

// Leaving Fill for a size of whole skin pixels: the fill layout's places
// and scales mean nothing at the new zoom, so the open windows are stacked
// once at the stage's top left (W x H page pixels at the new zoom), as
// stack_places says. A closed window gets the place and size it would have
// if it alone were opened. Answers every window's size (in steps) and place.
export function stacked_plan(windows, { own = false, zoom = 1, W, H }) {
  const stage_w = W / zoom;
  const stage_h = H / zoom;
  const open = STACK.filter((id) => windows[id]?.open);
  const plan = stack_places(windows, open, own, stage_w, stage_h);
  for (const id of STACK.filter((k) => windows[k] && !windows[k].open)) {
    const opened = { ...windows, [id]: { ...windows[id], open: true } };
    const alone = stack_places(opened, STACK.filter((k) => open.includes(k) || k === id), own, stage_w, stage_h);
    plan.positions[id] = alone.positions[id];
    if (alone.sizes[id]) plan.sizes[id] = alone.sizes[id];
  }
  return plan;
}

// The move that brings a box (page pixels, relative to a stage of W x H)
// back inside the stage: off the right or bottom edge first, but never
// past the left or top edge.
export function stage_correction(box, { W, H }) {
  let dx = box.right > W ? box.right - W : 0;
  let dy = box.bottom > H ? box.bottom - H : 0;
  if (box.left - dx < 0) dx = box.left;
  if (box.top - dy < 0) dy = box.top;
  return { dx, dy };
}

// The mini layout: the windows stacked at the player's origin, the main
// window, the equalizer, the playlist (its height in steps as remembered for
// mini mode), then the visuals window, every one 275 + a wide, where a is
// the side of the cover square beside the main window and equalizer (their
// height when it is at least 60).
export function mini_plan(windows, { own = false, zoom = 1, playlist_height = 3 } = {}) {
  const n = window_height('main', windows.main, own) + window_height('equalizer', windows.equalizer, own);
  const a = n >= 60 ? n : 0;
  const playlist_scale = Math.max(1, Math.min(2, 18 / (13 * zoom), (BASE_W + a) / 400));
  const positions = { main: { x: 0, y: 0 } };
  const sizes = {};
  let y = window_height('main', windows.main, own);
  positions.equalizer = { x: 0, y };
  y += window_height('equalizer', windows.equalizer, own);
  const pl = windows.playlist;
  if (pl?.open) {
    positions.playlist = { x: 0, y };
    if (pl.shade) {
      y += SHADE_H * playlist_scale;
    } else {
      sizes.playlist = [Math.max(0, ((BASE_W + a) / playlist_scale - BASE_W) / STEP_W), playlist_height];
      y += (BASE_H + STEP_H * playlist_height) * playlist_scale;
    }
  }
  if (windows.milkdrop) {
    positions.milkdrop = { x: 0, y };
    sizes.milkdrop = [a / STEP_W, 0];
  }
  return { playlist_scale, positions, sizes, cover: a > 0 ? { x: BASE_W, y: 0, side: a } : null };
}

// The library panel's width for a page of this width.
export function library_width(page_width, lib_width = 560) {
  return Math.max(320, Math.min(lib_width, page_width - 300, Math.round(page_width * 0.6)));
}

// The mini grip: the zoom after dragging by (dx, dy) from zoom z0 over a box
// of w x h, along the larger movement; within 1..3 in steps of 0.01.
export function grip_zoom(z0, { w, h }, dx, dy) {
  const zoom = Math.abs(dx) >= Math.abs(dy) ? (z0 * (w + dx)) / w : (z0 * (h + dy)) / h;
  return Math.round(clamp(zoom, 1, 3) * 100) / 100;
}

// The native window's size in mini mode, in window pixels: the player box,
// the mini strip and the docked library, all in page pixels that the page
// zoom (the text size) makes larger on screen.
export function mini_window_size({ w, h }, docked_height, text_size = 1) {
  return {
    width: Math.ceil(w) * text_size,
    height: (Math.ceil(h) + STRIP_H + docked_height) * text_size,
  };
}

// The docked library's height: the stored one (300 when absent) within 160..900.
export function docked_library_height(mini_lib_h) {
  return clamp(Number.isFinite(mini_lib_h) ? mini_lib_h : 300, 160, 900);
}
