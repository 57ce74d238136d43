// Reading lyrics text, timed (LRC) or plain, into lines, and finding the line
// being sung.

// One time tag where the last one ended (sticky); a ":" before the fraction
// counts as a decimal point, as some editors write it.
const TIME_TAG = /\s*\[(\d{1,3}):(\d{1,2}(?:[.:]\d{1,3})?)\]/y;
// A whole line such as "[ar:Someone]" or "[offset:+500]". None of them is
// acted on: an offset tag would only move the timing away from what the
// song's own file says.
const INFO_TAG = /^\[[A-Za-z#]+:.*\]$/;
// A line turns current this long before its time, so it shows as it is sung.
const LOOK_AHEAD_S = 0.25;

// No song's words run to this many lines; an answer or a file that does is
// cut here, so reading and drawing it never holds the page.
export const MAX_LYRIC_LINES = 5000;
// A line's text is cut at this many UTF-16 units: no sung line is longer,
// and a row of it stays one row. The back end saves no fetched lyrics that
// either bound would cut.
export const MAX_LYRIC_LINE_CHARS = 500;

// `s` cut at MAX_LYRIC_LINE_CHARS, never between the halves of a pair.
function line_text(s) {
  if (s.length <= MAX_LYRIC_LINE_CHARS) return s;
  const last = s.charCodeAt(MAX_LYRIC_LINE_CHARS - 1);
  const cut = last >= 0xd800 && last <= 0xdbff ? MAX_LYRIC_LINE_CHARS - 1 : MAX_LYRIC_LINE_CHARS;
  return s.slice(0, cut).trimEnd();
}

// The times of the tags at the start of `raw`, at most `room` of them (the
// rest are read past and dropped), the text after the last tag, and whether
// any tag was dropped.
function time_tags(raw, room) {
  const times = [];
  let dropped = false;
  let at = 0;
  TIME_TAG.lastIndex = 0;
  for (let m = TIME_TAG.exec(raw); m; m = TIME_TAG.exec(raw)) {
    if (times.length < room) times.push(Number(m[1]) * 60 + Number(m[2].replace(':', '.')));
    else dropped = true;
    at = TIME_TAG.lastIndex;
  }
  return { times, rest: raw.slice(at), dropped };
}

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
// untimed line, `s` the trimmed text after the line's last time tag; `cut`
// when lines or time tags past MAX_LYRIC_LINES were left out.
export function parse_lrc(text, max = MAX_LYRIC_LINES) {
  let lines = [];
  let synced = false;
  const { raw: raws, more } = first_lines(String(text ?? '').replaceAll('\r', ''), max);
  let cut = more;
  for (const [i, raw] of raws.entries()) {
    const { times, rest, dropped } = time_tags(raw, max - lines.length);
    cut ||= dropped;
    const s = line_text(rest.trim());
    if (times.length) {
      synced = true;
      for (const t of times) lines.push({ t, s });
    } else if (!INFO_TAG.test(s)) {
      lines.push({ t: null, s });
    }
    if (lines.length >= max) {
      cut ||= raws.slice(i + 1).some((r) => r.trim() !== '');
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
