// Reading lyrics text, timed (LRC) or plain, into lines, and finding the line
// being sung.

// One time tag at the start of the rest of a line; a ":" before the fraction
// counts as a decimal point, as some editors write it.
const TIME_TAG = /^\s*\[(\d{1,3}):(\d{1,2}(?:[.:]\d{1,3})?)\]/;
// A whole line such as "[ar:Someone]" or "[offset:+500]". None of them is
// acted on: an offset tag would only move the timing away from what the
// song's own file says.
const INFO_TAG = /^\[[A-Za-z#]+:.*\]$/;
// A line turns current this long before its time, so it shows as it is sung.
const LOOK_AHEAD_S = 0.25;

// No song's words run to this many lines; an answer or a file that does is
// cut here, so reading and drawing it never holds the page.
export const MAX_LYRIC_LINES = 5000;

// The lines of `text`, at most `max`, and whether more followed.
function first_lines(text, max) {
  const lines = [];
  let at = 0;
  while (at <= text.length && lines.length < max) {
    const end = text.indexOf('\n', at);
    lines.push(text.slice(at, end < 0 ? text.length : end));
    at = end < 0 ? text.length + 1 : end + 1;
  }
  return { raw: lines, more: text.slice(at).trim() !== '' };
}

// `text` as {lines: [{t, s}], synced, cut}: `t` in seconds or null for an
// untimed line, `s` the trimmed text; `cut` when lines past
// MAX_LYRIC_LINES were left out.
export function parse_lrc(text, max = MAX_LYRIC_LINES) {
  let lines = [];
  let synced = false;
  const { raw: raws, more } = first_lines(String(text ?? '').replaceAll('\r', ''), max);
  let cut = more;
  for (const [i, raw] of raws.entries()) {
    const times = [];
    let rest = raw;
    for (let m = TIME_TAG.exec(rest); m && lines.length + times.length < max; m = TIME_TAG.exec(rest)) {
      times.push(Number(m[1]) * 60 + Number(m[2].replace(':', '.')));
      rest = rest.slice(m[0].length);
    }
    const s = rest.trim();
    if (times.length) {
      synced = true;
      for (const t of times) lines.push({ t, s });
    } else if (!INFO_TAG.test(s)) {
      lines.push({ t: null, s });
    }
    if (lines.length >= max) {
      cut ||= TIME_TAG.test(rest) || raws.slice(i + 1).some((r) => r.trim() !== '');
      break;
    }
  }
  // Blank untimed lines at the end go before sorting: a file's closing line
  // break would otherwise count as a line at 0 s and show as a gap after the
  // first line.
  const blank = (l) => l.s === '' && l.t === null;
  while (lines.length && blank(lines.at(-1))) lines.pop();
  // Array sort is stable, so lines of equal time keep their order.
  if (synced) lines.sort((a, b) => (a.t ?? 0) - (b.t ?? 0));
  const first = lines.findIndex((l) => !blank(l));
  lines = first < 0 ? [] : lines.slice(first);
  return { lines, synced, cut };
}

// The index of the line being sung at `pos` seconds, -1 before the first.
export function line_at(lines, pos) {
  let at = -1;
  for (let i = 0; i < lines.length; i++) {
    if ((lines[i].t ?? 0) > pos + LOOK_AHEAD_S) break;
    at = i;
  }
  return at;
}
