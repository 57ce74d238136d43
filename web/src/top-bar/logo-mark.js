// The product's mark: its initial "V" as a closed outline with a lightning
// bolt over it, drawn in a 100 x 100 box and scaled to the width asked for.

const LETTER = 'M12 14 H35 L50 62 L65 14 H88 L60 90 H40 Z';
const BOLT = 'M60 30 L40 58 H52 L44 82 L68 50 H55 L63 30 Z';
const BOX = 100;

// SVG markup of the mark centred at (cx, cy), `width` units wide. Filled:
// the letter in `colour` with the bolt over it in `bolt` (darkened unless
// given); otherwise both are outlined in `colour` with a `line`-unit stroke
// (in the picture's units).
export function logo_mark_svg({ cx, cy, width, colour, filled = false, line = 5, bolt = 'rgba(0,0,0,.45)' }) {
  const k = width / BOX;
  const at = `translate(${cx - width / 2} ${cy - width / 2}) scale(${k})`;
  if (filled) {
    return `<g transform="${at}"><path d="${LETTER}" fill="${colour}"/>`
      + `<path d="${BOLT}" fill="${bolt}"/></g>`;
  }
  return `<g transform="${at}" fill="none" stroke="${colour}" stroke-width="${line / k}" stroke-linejoin="round">`
    + `<path d="${LETTER}"/><path d="${BOLT}"/></g>`;
}
