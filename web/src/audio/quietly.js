// Media elements and the audio context throw or reject for reasons the audio
// code cannot act on (a play refused before the user acted, a context that is
// already closed); such calls go through here and the work goes on.

export function ignore() {}

// Runs f and swallows what it throws or rejects with.
export function quietly(f) {
  try {
    const r = f();
    if (r && typeof r.catch === 'function') r.catch(ignore);
    return r;
  } catch {
    return undefined;
  }
}
