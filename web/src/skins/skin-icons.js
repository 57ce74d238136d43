// The own-skin chrome's window buttons: an SVG icon over a vertical
// gradient, in three states. A colour inside a data URL cannot come from a
// custom property, so a theme gets these rules written out in its colours;
// the stylesheet holds the same rules in the base colours.

const ICONS = {
  close: 'M3 3L7 7M7 3L3 7',
  minimize: 'M2.6 7H7.4',
  shade: 'M2.6 3H7.4M2.9 4.4H7.1V7.2H2.9Z',
  options: 'M2.8 3.2H7.2M2.8 5H7.2M2.8 6.8H7.2',
};

// [window, button] for each icon.
const BUTTONS = {
  close: [
    ['#main-window', '#close'], ['#equalizer-window', '#equalizer-close'],
    ['#playlist-window', '#playlist-close-button'], ['.gen-window', '.gen-close'],
  ],
  shade: [['#main-window', '#shade'], ['#equalizer-window', '#equalizer-shade'], ['#playlist-window', '#playlist-shade-button']],
  minimize: [['#main-window', '#minimize']],
  options: [['#main-window', '#option']],
};

// Stroke, gradient top, gradient bottom (colour keys), and how a button
// is picked out in that state.
const STATES = [
  { colours: ['80809a', '3c3c50', '22222e'], select: (win, button) => `${win} ${button}` },
  { colours: ['dcdce8', '5a5a72', '2c2c3a'], select: (win, button) => `${win}.selected ${button}` },
  { colours: ['00ff3c', '1b1b25', '34344a'], select: (win, button) => `${win} ${button}:active` },
];

function icon_url(path, stroke) {
  const svg = `<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'><path d='${path}' fill='none' stroke='${stroke}' `
    + `stroke-width='1.3' stroke-linecap='round' stroke-linejoin='round'/></svg>`;
  return `url("data:image/svg+xml,${svg.replaceAll('#', '%23').replaceAll('<', '%3C').replaceAll('>', '%3E')}")`;
}

// The button rules with every colour key given by `colour` (key -> "#rrggbb"),
// each selector behind `prefix`.
function icon_rules(colour, { prefix = 'body.velc #webamp ', important = false } = {}) {
  const bang = important ? ' !important' : '';
  const lines = [];
  for (const { colours: [stroke, top, bottom], select } of STATES) {
    for (const [kind, buttons] of Object.entries(BUTTONS)) {
      const selectors = buttons.map(([win, button]) => prefix + select(win, button)).join(', ');
      lines.push(`${selectors} { background: ${icon_url(ICONS[kind], colour(stroke))} center / 100% no-repeat, `
        + `linear-gradient(${colour(top)}, ${colour(bottom)})${bang}; }`);
    }
  }
  return lines.join('\n');
}

// The rules in a theme's colours, winning over the stylesheet's.
export function theme_icon_rules(colors) {
  return icon_rules((key) => colors[key] ?? `#${key}`, { important: true });
}

// The rules in the base colours, as the stylesheet holds them.
export function base_icon_rules() {
  return icon_rules((key) => `#${key}`);
}
