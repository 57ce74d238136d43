// Files handed over on the command line arrive as they were named, found or
// not: those that are not there are named in a notice instead of vanishing
// without a word, and only the others go on to the playlist. A file whose
// name is not text (the back end answers {invalid_name} for it, the name as
// far as it can be shown) is refused for that reason.

// The notice for paths that are not there.
function missing_files_notice(paths) {
  return paths.length === 1 ? `File not found: ${paths[0]}` : `${paths.length} files not found: ${paths.join(', ')}`;
}

// The notice for files whose names are not valid text.
function invalid_names_notice(names) {
  return names.length === 1
    ? `Can't open ${names[0]}: its name is not valid text`
    : `${names.length} files can't be opened - their names are not valid text: ${names.join(', ')}`;
}

// The notice for folders that held more songs than one start or drop takes.
function cut_notice(taken) {
  return `Took only the first ${taken} songs - the folders hold more`;
}

// A walked list that the walk's limit cut short ends with {cut_at: the
// limit}: says so through `warn(text)`.
export function warn_if_cut(list, warn) {
  const cut = list.find((e) => Number.isSafeInteger(e?.cut_at));
  if (cut) warn(cut_notice(cut.cut_at));
}

// Everything `take()` has, asked for until it answers an empty list: the
// back end answers a long list a piece at a time.
export async function take_in_pieces(take) {
  const all = [];
  for (;;) {
    const piece = await take();
    if (!Array.isArray(piece) || !piece.length) return all;
    for (const entry of piece) all.push(entry);
  }
}

// The paths `take()` answers that `exists(paths)` finds; the missing ones,
// those whose names are not text and a walk cut short ({cut_at}) go to
// `warn(text)`. When the check itself fails every path counts as present,
// as the playlist's restore counts them.
export async function take_present_files({ take, exists, warn }) {
  const taken = await take();
  if (!Array.isArray(taken) || !taken.length) return taken;
  warn_if_cut(taken, warn);
  const invalid = taken.filter((e) => typeof e?.invalid_name === 'string').map((e) => e.invalid_name);
  if (invalid.length) warn(invalid_names_notice(invalid));
  const paths = taken.filter((e) => typeof e === 'string');
  if (!paths.length) return paths;
  let found;
  try {
    found = await exists(paths);
  } catch {
    return paths;
  }
  const missing = paths.filter((_, i) => found[i] === false);
  if (missing.length) warn(missing_files_notice(missing));
  return paths.filter((_, i) => found[i] !== false);
}
