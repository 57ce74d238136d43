// A skin's REGION.TXT shapes the main window and the equalizer through the
// SVG clip paths the player draws, one per window and shade. Drawn in the
// window's own pixels, WebKitGTK hit-tests such a shape in unzoomed pixels
// while it paints it zoomed: under the Fill, Double or Triple zoom the
// clickable part shrank to the window's top left and the buttons of its
// lower row took no click. Given in fractions of the window's box, the
// shape follows the zoom alike for the eye and for the mouse.

// The classic size, in skin pixels, of the window each clip path shapes.
const SHAPED_WINDOWS = {
  mainWindowClipPath: [275, 116],
  shadeMainWindowClipPath: [275, 14],
  equalizerWindowClipPath: [275, 116],
  shadeEqualizerWindowClipPath: [275, 14],
};

// The attributes that draw clip path `id`'s polygons, written in skin
// pixels, in fractions of the window's box.
export function clip_path_units(id) {
  const size = SHAPED_WINDOWS[id];
  if (!size) return {};
  const [width, height] = size;
  return { clipPathUnits: 'objectBoundingBox', transform: `scale(${1 / width} ${1 / height})` };
}
