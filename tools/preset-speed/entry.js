// The visualizer and the packs the visuals load, for page.html.
import butterchurn from 'butterchurn';
import base from 'butterchurn-presets/dist/base.js';
import extra from 'butterchurn-presets/dist/extra.js';
import md1 from 'butterchurn-presets/dist/md1.js';

const unwrap = (pack) => pack?.default ?? pack;
window.butterchurn = butterchurn;
window.packs = { base: unwrap(base), extra: unwrap(extra), md1: unwrap(md1) };
