// What the tag editor shows and writes, as plain functions of the read tags
// and the typed fields: the fields merged over several songs, the change
// that writes only what was edited, the cover search and the messages.

// The editor's fields in order: the key in `TagInfo` and `TagChange`, and the label.
export const TAG_FIELDS = [
  ['title', 'Title'],
  ['artist', 'Artist'],
  ['album', 'Album'],
  ['album_artist', 'Album artist'],
  ['genre', 'Genre'],
  ['year', 'Year'],
  ['track', 'Track #'],
];

export const DIFFERENT_PLACEHOLDER = '(different - leave empty to keep)';

// Per field, what the songs agree on: { value, placeholder }. One distinct
// value is shown and is the field's read value; songs that differ leave the
// field empty (read value "") with a placeholder saying so.
export function merge_tag_answers(answers) {
  const merged = {};
  for (const [key] of TAG_FIELDS) {
    const values = new Set(answers.map((a) => String(a?.[key] ?? '')));
    merged[key] = values.size === 1
      ? { value: [...values][0], placeholder: '' }
      : { value: '', placeholder: values.size > 1 ? DIFFERENT_PLACEHOLDER : '' };
  }
  return merged;
}

// The `TagChange` for `tag_save`: each field's text exactly as typed where it
// differs from what was read, else null; `art` is the cover choice.
// Null when nothing would change.
export function tag_change(read, typed, art) {
  const change = { art };
  let changed = art !== 'keep';
  for (const [key] of TAG_FIELDS) {
    const differs = typed[key] !== read[key];
    change[key] = differs ? typed[key] : null;
    changed ||= differs;
  }
  return changed ? change : null;
}

// The words of the web image search for the cover: the artist, the album
// (else the title typed, else the title as read) and "album cover".
export function image_query({ artist, album, title }, title_as_read) {
  const name = album.trim() || title.trim() || String(title_as_read ?? '').trim();
  return [artist.trim(), name, 'album cover'].filter(Boolean).join(' ');
}

const files = (n, word) => `${n} ${word}${n === 1 ? '' : 's'}`;

// The status message after a save: the files written, and the first failure.
export function saved_text({ written, errors = [] }) {
  const failed = errors.length ? ` - ${errors.length} failed: ${errors[0]}` : '';
  return `Tags saved to ${files(written, 'file')}${failed}`;
}

export function sent_text(n) {
  return `Sent ${files(n, 'track')} to Picard - check the match, then Save there`;
}
