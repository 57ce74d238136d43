// Sends the settings text to the back end in pieces small enough that none
// holds the program's window thread: taking in one message of megabytes
// held it for a good part of a second. The saved playlist, which can be
// megabytes and rarely changes, leads the text; while it stays the same, a
// save asks the back end to keep it from the last text written and sends
// only the rest.

// The largest piece: 512 Ki UTF-16 units, at most 1.5 MB of UTF-8.
export const PIECE_UNITS = 1 << 19;
const LEAD = '{"playlist":';

// The settings text of `rest` (the settings but the playlist, as JSON) and
// `list` (the playlist's JSON, or null when there is none to lead).
export function settings_text(rest, list) {
  if (list == null) return rest;
  return LEAD + list + (rest === '{}' ? '}' : `,${rest.slice(1)}`);
}

// `text` in pieces of at most `size` units, never between the two halves of
// a character.
export function text_pieces(text, size = PIECE_UNITS) {
  const pieces = [];
  for (let at = 0; at < text.length;) {
    let end = Math.min(at + size, text.length);
    const last = text.charCodeAt(end - 1);
    if (end < text.length && end - at > 1 && last >= 0xd800 && last <= 0xdbff) end -= 1;
    pieces.push(text.slice(at, end));
    at = end;
  }
  return pieces;
}

// `save(text)` writes the pieces gathered and then `text`, answering the
// save's number; `add(text)` gathers a piece and `keep(from, to, of)` a
// stretch of bytes of save number `of`, each answering the bytes gathered.
export function make_settings_sender({ save, add, keep }) {
  // The playlist in the last text written in pieces: its JSON, where its
  // bytes end, and that save's number.
  let kept = null;

  async function send_whole_list(list, tail) {
    let to = 0;
    for (const piece of text_pieces(LEAD + list)) to = await add(piece);
    return { to, n: await save(tail) };
  }

  return async function send(rest, list) {
    const whole_length = (list?.length ?? 0) + rest.length;
    if (list == null || whole_length <= PIECE_UNITS) {
      kept = null;
      await save(settings_text(rest, list));
      return;
    }
    const tail = rest === '{}' ? '}' : `,${rest.slice(1)}`;
    const was = kept;
    kept = null;
    let sent = null;
    // When the back end no longer holds that text, the whole is sent again.
    if (was?.list === list && (await keep(0, was.to, was.n).then(() => true, () => false))) {
      sent = { to: was.to, n: await save(tail) };
    }
    sent ??= await send_whole_list(list, tail);
    if (Number.isSafeInteger(sent.n) && Number.isSafeInteger(sent.to)) kept = { list, ...sent };
  };
}
