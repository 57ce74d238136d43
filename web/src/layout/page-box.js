// An element's box in the page's pixels, where pointer events and
// elementFromPoint work. WebKitGTK answers getBoundingClientRect for an
// element under a CSS zoom in that element's own unzoomed pixels (Chromium
// answers what the page shows); the player's windows are drawn zoomed, so
// their boxes are scaled by the zoom they are drawn at.

let unzoomed_answers = null;

// Whether this engine answers boxes under a zoom unzoomed: measured once.
function engine_answers_unzoomed(doc) {
  if (unzoomed_answers === null) {
    const outer = doc.createElement('div');
    outer.style.cssText = 'position:absolute;left:0;top:0;zoom:2;visibility:hidden';
    const inner = doc.createElement('div');
    inner.style.cssText = 'width:10px;height:10px';
    outer.append(inner);
    doc.body.append(outer);
    unzoomed_answers = Math.round(inner.getBoundingClientRect().width) === 10;
    outer.remove();
  }
  return unzoomed_answers;
}

// The zoom an element is drawn at: its own and its ancestors' together.
export function drawn_zoom(el) {
  const view = el.ownerDocument.defaultView;
  let zoom = 1;
  for (let at = el; at; at = at.parentElement) zoom *= Number.parseFloat(view.getComputedStyle(at).zoom) || 1;
  return zoom;
}

export function page_box(el, answers_unzoomed = engine_answers_unzoomed(el.ownerDocument)) {
  const box = el.getBoundingClientRect();
  if (!answers_unzoomed) return box;
  const zoom = drawn_zoom(el);
  if (zoom === 1) return box;
  return { left: box.left * zoom, top: box.top * zoom, right: box.right * zoom, bottom: box.bottom * zoom, width: box.width * zoom, height: box.height * zoom, x: box.x * zoom, y: box.y * zoom };
}
