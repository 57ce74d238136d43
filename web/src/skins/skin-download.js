// A skin file's download, given up as soon as it is known to be larger
// than any skin: a skins archive of gigabytes put in the skins folder was
// refused by its size yet read whole into the web view and its network
// process, taking as many gigabytes and holding the page for a minute. A
// download that says its length is cancelled when that passes the limit,
// before a byte of it is read; one that does not is read only up to it.
import { SKIN_LIMITS, SkinRefusal } from './skin-vetting.js';

export const too_large = (limit) => new SkinRefusal(`the file is larger than ${limit / (1024 * 1024)} MB`);

// True, with the download cancelled, when the response says it is larger
// than `limit`.
export function cancel_if_too_large(response, limit = SKIN_LIMITS.file_bytes) {
  if (!(Number(response.headers?.get('content-length')) > limit)) return false;
  response.body?.cancel().catch(() => {});
  return true;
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
