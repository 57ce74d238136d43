// A skin file's download, given up as soon as it is known to be larger
// than any skin: a skins archive of gigabytes put in the skins folder was
// refused by its size yet read whole into the web view and its network
// process, taking as many gigabytes and holding the page for a minute. The
// size is asked first (a HEAD request, which carries no body), and a file
// too large is never requested; a download that says its length is also
// cancelled when that passes the limit, before a byte of it is read, and
// one that does not is read only up to the limit.
import { SKIN_LIMITS, SkinRefusal } from './skin-vetting.js';

export const too_large = (limit) => new SkinRefusal(`the file is larger than ${limit / (1024 * 1024)} MB`);

// True, with the download cancelled, when the response says it is larger
// than `limit`.
export function cancel_if_too_large(response, limit = SKIN_LIMITS.file_bytes) {
  if (!(Number(response.headers?.get('content-length')) > limit)) return false;
  response.body?.cancel().catch(() => {});
  return true;
}

// True when the file at `url` says, asked for its size alone, that it is
// larger than `limit`. A server that cannot answer that leaves it to the
// download's own checks.
export async function said_too_large(fetch, url, limit = SKIN_LIMITS.file_bytes) {
  try {
    return cancel_if_too_large(await fetch(url, { method: 'HEAD' }), limit);
  } catch {
    return false;
  }
}

// The response's body as a Blob; refused, with the rest of the download
// cancelled, once it passes `limit`.
export async function read_capped(response, limit = SKIN_LIMITS.file_bytes) {
  if (cancel_if_too_large(response, limit)) throw too_large(limit);
  const reader = response.body?.getReader();
  if (!reader) {
    const blob = await response.blob();
    if (blob.size > limit) throw too_large(limit);
    return blob;
  }
  const parts = [];
  let total = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return new Blob(parts);
    total += value.length;
    if (total > limit) {
      reader.cancel().catch(() => {});
      throw too_large(limit);
    }
    parts.push(value);
  }
}
