// Every page's content security policy, the wall behind the pages' own care:
// script only from the program's own files (no inline script, no javascript:
// address, no eval), so a link dropped or text shown that gets past them
// runs nothing. Styles may be inline (the player draws each skin's rules
// into a style element); pictures, songs and fetches come from the program's
// files, blobs and data addresses the page made, and the media server on
// loopback. Only the player's page and the hidden page the presets draw in
// compile the visual presets' equations, which become WebAssembly there. The
// idea form posts to the maker's site: the https origin of the address the
// build was given, and no other, may be reached (a test's loopback idea
// endpoint is already inside the loopback rule).

const MEDIA_SERVER = 'http://127.0.0.1:*';
const PAGE_POLICY = {
  'default-src': ["'self'"],
  'script-src': ["'self'"],
  'style-src': ["'self'", "'unsafe-inline'"],
  'img-src': ["'self'", 'data:', 'blob:', MEDIA_SERVER],
  'media-src': ["'self'", 'blob:', MEDIA_SERVER],
  'connect-src': ["'self'", 'data:', 'blob:', MEDIA_SERVER],
  'font-src': ["'self'", 'data:'],
  'worker-src': ["'self'"],
  'object-src': ["'none'"],
  'frame-src': ["'none'"],
  'base-uri': ["'none'"],
  'form-action': ["'none'"],
};
const COMPILES_PRESETS = new Set(['index.html', 'visuals-host.html']);
const SENDS_IDEAS = new Set(['index.html']);

// The origin ("https://host[:port]") of the maker's address, or null for an
// address that is empty, not https or not a plain host (no user part).
export function maker_origin(maker_url) {
  let url;
  try {
    url = new URL(String(maker_url ?? ''));
  } catch {
    return null;
  }
  if (url.protocol !== 'https:' || !url.hostname || url.username || url.password) return null;
  return url.origin;
}

export function content_policy(page, maker_url = '') {
  const policy = structuredClone(PAGE_POLICY);
  if (COMPILES_PRESETS.has(page)) policy['script-src'].push("'wasm-unsafe-eval'");
  const maker = maker_origin(maker_url);
  if (maker && SENDS_IDEAS.has(page)) policy['connect-src'].push(maker);
  return Object.entries(policy).map(([name, sources]) => `${name} ${sources.join(' ')}`).join('; ');
}
