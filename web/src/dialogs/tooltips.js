// The page's tooltips, drawn by the page instead of the web view: the web
// view's own ones cover the menu they describe, outlive it and are cut at
// the window's edges. An element's `title` is held back while the pointer is
// on it (so the web view shows none) and drawn after a short rest, inside
// the window and never over an open menu: beside the menu for the menu's own
// items, and for anything else only where it leaves every open menu clear.
// A press, a key, the wheel or leaving the element takes it away.

import './tooltips.css';
import { tip_place } from './tooltip-place.js';

const SHOW_AFTER_MS = 500;
// Every menu and list the page or the player opens over the page.
const MENU_SELECTOR = [
  '#bar .amenu.open .amenu-pop', '.ml-menu', '.vel-thmenu', '.lb-menu', '.lb-rnd-menu', '.vel-droplist',
  '#webamp .context-menu',
].join(', ');

// Marks an element whose title is held back while the pointer is on it.
const HELD = 'data-tip-held';
const TITLED = `[title], [${HELD}]`;

const box_of = (el) => {
  const r = el.getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
};

export function install_tooltips(doc = document) {
  const win = doc.defaultView;
  const tip = doc.createElement('div');
  tip.id = 'vel-tip';
  tip.hidden = true;
  doc.body.append(tip);

  // The elements whose titles are held back, innermost first: the web view
  // would otherwise fall back on an outer element's title.
  let held = [];
  let timer = 0;
  let pointer = { x: 0, y: 0 };
  // A press on the element ends its tip until the pointer comes to another.
  let spent = false;

  const hide = () => {
    win.clearTimeout(timer);
    tip.hidden = true;
  };
  const give_back = () => {
    for (const { el, text } of held) {
      el.removeAttribute(HELD);
      if (!el.hasAttribute('title')) el.setAttribute('title', text);
    }
    held = [];
  };
  const show = () => {
    const anchor = held[0]?.el;
    if (!anchor?.isConnected || !held[0].text || spent) return;
    tip.textContent = held[0].text;
    tip.hidden = false;
    const menus = [...doc.querySelectorAll(MENU_SELECTOR)].filter((m) => m.offsetParent !== null || m.getClientRects().length);
    const own = menus.find((m) => m.contains(anchor));
    const place = tip_place({
      pointer,
      size: { w: tip.offsetWidth, h: tip.offsetHeight },
      page: { w: win.innerWidth, h: win.innerHeight },
      menus: menus.map(box_of),
      own_menu: own ? box_of(own) : null,
    });
    if (!place) {
      tip.hidden = true;
      return;
    }
    tip.style.left = `${place.left}px`;
    tip.style.top = `${place.top}px`;
  };

  doc.addEventListener('mouseover', (e) => {
    pointer = { x: e.clientX, y: e.clientY };
    const first = e.target instanceof Element ? e.target.closest(TITLED) : null;
    if (first && first === held[0]?.el) return;
    hide();
    give_back();
    spent = false;
    for (let el = first; el; el = el.parentElement?.closest(TITLED) ?? null) {
      held.push({ el, text: el.getAttribute('title') ?? '' });
      el.removeAttribute('title');
      el.setAttribute(HELD, '');
    }
    if (held.length) timer = win.setTimeout(show, SHOW_AFTER_MS);
  }, true);
  doc.addEventListener('mousemove', (e) => {
    pointer = { x: e.clientX, y: e.clientY };
  }, true);
  doc.addEventListener('mouseout', (e) => {
    if (e.relatedTarget) return;
    hide();
    give_back();
  }, true);
  const end = () => {
    spent = true;
    hide();
  };
  for (const type of ['mousedown', 'keydown', 'wheel']) doc.addEventListener(type, end, true);
  win.addEventListener('blur', end);
}
