// The rows of the lyrics panel. A song's words (up to DRAW_ALL lines) are
// drawn whole, each row wrapping as it needs. A longer text, thousands of
// short lines, draws only a stretch of rows around what is in view, each one
// line high, with spacers standing for the rest above and below: the panel
// then costs what a song's words cost, whatever the text holds.

const DRAW_ALL = 200;
const DRAWN = 200;
// The stretch moves once the view comes this many rows from its edge.
const MARGIN = 50;

const clamp = (v, lo, hi) => Math.min(Math.max(v, lo), hi);

function div(class_name) {
  const el = document.createElement('div');
  el.className = class_name;
  return el;
}

// `text_of(i)`: line i's text; `current()`: the index of the line being sung.
export function lyric_rows(body, text_of, current) {
  let count = 0;
  let from = 0;
  let to = 0;
  let row_px = 0;
  let list = null;
  let above = null;
  let below = null;
  let frame = null;

  function row(i) {
    // A blank line keeps its height, so verses stay apart.
    const el = div('lyr-line');
    el.textContent = text_of(i) || '\u00a0';
    if (i === current()) el.classList.add('cur');
    return el;
  }

  const windowed = () => Boolean(above?.isConnected);

  function draw(first) {
    from = clamp(Math.round(first), 0, Math.max(0, count - DRAWN));
    to = Math.min(count, from + DRAWN);
    const rows = [];
    for (let i = from; i < to; i++) rows.push(row(i));
    list.replaceChildren(...rows);
    above.style.height = `${from * row_px}px`;
    below.style.height = `${(count - to) * row_px}px`;
  }

  // Rows at one height put every line at a known place, so moving the
  // stretch never moves what is on screen.
  function follow_scroll() {
    frame = null;
    if (!windowed()) return;
    const first = Math.floor((body.scrollTop - above.offsetTop) / row_px);
    const shown = Math.ceil(body.clientHeight / row_px);
    if ((first < from + MARGIN && from > 0) || (first + shown > to - MARGIN && to < count)) {
      draw(first + shown / 2 - DRAWN / 2);
    }
  }
  body.addEventListener('scroll', () => { frame ??= requestAnimationFrame(follow_scroll); }, { passive: true });

  const at = (i) => (i >= from && i < to ? list.children[i - from] : null);

  return {
    // Draws `n` lines into the (emptied) body, around line `cur`.
    start(n, cur) {
      count = n;
      list = div('lyr-lines');
      above = null;
      below = null;
      if (n <= DRAW_ALL) {
        from = 0;
        to = n;
        for (let i = 0; i < n; i++) list.append(row(i));
        body.append(list);
        return;
      }
      above = div('lyr-gap');
      below = div('lyr-gap');
      list.classList.add('one-line');
      body.append(above, list, below);
      // The line being sung is drawn larger (lyrics.css): every row is as
      // high as that one.
      row_px = Math.ceil(parseFloat(getComputedStyle(body).fontSize) * 1.45 * 1.15) + 4;
      list.style.setProperty('--row', `${row_px}px`);
      draw(cur - DRAWN / 2);
    },
    at,
    // Line i's row, drawn first when it lies outside the drawn stretch.
    bring(i) {
      if (i < 0 || i >= count) return null;
      if (!at(i) && windowed()) draw(i - DRAWN / 2);
      return at(i);
    },
  };
}
