// Which buttons of the playlist strip show in the room it has. Buttons give
// way in a fixed order: the transport buttons first, then Endless, then the
// three thumbs fold into one, and last that one goes; add files and NO NO
// always stay.

const GIVE_WAY = ['stop', 'play', 'prev', 'next', 'pause', 'endless'];
const THREE_THUMBS = ['tup', 'tmid', 'tdn'];
const ONE_THUMB = 'tone';

// `keys` are the strip's buttons in order, `width(key)` a button's width with
// its margins, `gap` the space between two buttons and `room` the width
// inside the strip. Answers the hidden keys and whether the single thumb
// stands for the three.
export function fit_strip(keys, width, gap, room) {
  const hidden = new Set([ONE_THUMB]);
  let one = false;
  const needed = () => {
    const shown = keys.filter((k) => !hidden.has(k));
    return shown.reduce((sum, k) => sum + width(k), 0) + gap * Math.max(0, shown.length - 1);
  };
  const steps = [
    ...GIVE_WAY.map((key) => () => hidden.add(key)),
    () => {
      one = true;
      for (const key of THREE_THUMBS) hidden.add(key);
      hidden.delete(ONE_THUMB);
    },
    () => hidden.add(ONE_THUMB),
  ];
  for (const step of steps) {
    if (needed() <= room) break;
    step();
  }
  return { hidden: keys.filter((k) => hidden.has(k)), one };
}
