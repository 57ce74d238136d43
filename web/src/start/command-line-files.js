// Files handed over on the command line arrive as they were named, found or
// not: those that are not there are named in a notice instead of vanishing
// without a word, and only the others go on to the playlist.

// The notice for paths that are not there.
function missing_files_notice(paths) {
  return paths.length === 1 ? `File not found: ${paths[0]}` : `${paths.length} files not found: ${paths.join(', ')}`;
}

// The paths `take()` answers that `exists(paths)` finds; the missing ones
// go to `warn(text)`. When the check itself fails every path counts as
// present, as the playlist's restore counts them.
export async function take_present_files({ take, exists, warn }) {
  const paths = await take();
  if (!Array.isArray(paths) || !paths.length) return paths;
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
