// The click-area probe (Ctrl+Alt+B): the page outlines what takes clicks and
// a tag follows the pointer naming the element under it, so dead spots show
// where the tag's text stops changing.

import { show_notice } from '../top-bar/messages.js';

let tag = null;

function describe(target, x, y) {
  const el = target instanceof Element ? target : null;
  const button = el?.closest('button');
  let what;
  if (button) what = `BUTTON: ${button.textContent.trim()}`;
  else if (el?.id) what = `#${el.id}`;
  else what = (el && (typeof el.className === 'string' && el.className)) || el?.tagName.toLowerCase() || '';
  return `${what}  (x ${Math.round(x)}, y ${Math.round(y)})`;
}

function follow(e) {
  if (!tag) return;
  tag.textContent = describe(e.target, e.clientX, e.clientY);
  tag.style.left = `${e.clientX + 14}px`;
  tag.style.top = `${e.clientY + 14}px`;
}

export function toggle_hit_probe() {
  const on = !document.body.classList.contains('showhits');
  document.body.classList.toggle('showhits', on);
  if (!on) {
    tag?.remove();
    tag = null;
    removeEventListener('mousemove', follow, true);
    return;
  }
  tag = document.createElement('div');
  tag.id = 'vel-hitprobe';
  tag.textContent = 'move the mouse';
  document.body.append(tag);
  addEventListener('mousemove', follow, true);
  show_notice('Click areas shown in green (Ctrl+Alt+B again to hide). Where the tag stops moving, the page gets no clicks.');
}
