// The user manual's few behaviours: a figure's picture opens full size in the
// zoom layer, and the contents column marks the section being read.

import { refuse_drops } from './start/refuse-drops.js';

// A heading this far below the top of the view already counts as being read.
const READ_AHEAD_PX = 120;

function zoom_pictures() {
  const layer = document.getElementById('zoom');
  const big = layer.querySelector('img');
  const close = () => layer.classList.remove('open');
  for (const img of document.querySelectorAll('figure img')) {
    img.addEventListener('click', () => {
      big.src = img.src;
      big.alt = img.alt;
      layer.classList.add('open');
    });
  }
  layer.addEventListener('click', close);
  addEventListener('keydown', (e) => {
    if (e.key === 'Escape') close();
  });
}

// The last section whose heading's top is at most the scroll position plus
// READ_AHEAD_PX, the first one before any is reached.
function section_being_read(heading_tops, scroll_y) {
  let current = 0;
  heading_tops.forEach((top, i) => {
    if (top <= scroll_y + READ_AHEAD_PX) current = i;
  });
  return current;
}

function highlight_contents() {
  const links = [...document.querySelectorAll('#contents a[href^="#"]')];
  const headings = links.map((a) => document.getElementById(a.getAttribute('href').slice(1)));
  const mark = () => {
    const tops = headings.map((h) => h.getBoundingClientRect().top + scrollY);
    const current = section_being_read(tops, scrollY);
    links.forEach((a, i) => a.classList.toggle('on', i === current));
  };
  addEventListener('scroll', mark, { passive: true });
  mark();
}

refuse_drops();
zoom_pictures();
highlight_contents();
