// The outside web pages the main page names or sends to the user's browser
// through `open_url`, which opens https addresses only.
export const SKIN_ARCHIVE_HOST = 'skins.webamp.org';
export const SKIN_ARCHIVE_URL = `https://${SKIN_ARCHIVE_HOST}/`;
// The maker's site as the program gives it to every page (empty when the
// build names none): the credits page, the idea endpoint under it, and its
// host in texts.
const MAKER_URL = String(globalThis.__velMakerUrl ?? '');
export const IDEA_ENDPOINT = String(globalThis.__velIdeaEndpoint ?? '');
export const MAKER_HOST = host_of(MAKER_URL) || "the maker's web site";
export const CREDITS_URL = MAKER_URL ? `${MAKER_URL}/credits.html` : '';
// The player library's own site, which labels About's third button.
export const PLAYER_LIBRARY_HOST = 'webamp.org';
export const PLAYER_LIBRARY_ABOUT_URL = `https://${PLAYER_LIBRARY_HOST}/about`;
// The general web search: its results page is the lyrics panel's default
// lyrics site, and its picture search is what "Find online" opens for a cover.
export const WEB_SEARCH_HOST = 'www.google.com';
export const image_search_url = (query) => `https://${WEB_SEARCH_HOST}/search?tbm=isch&q=${encodeURIComponent(query)}`;
// Where MusicBrainz Picard is downloaded.
const PICARD_HOST = 'picard.musicbrainz.org';
export const PICARD_DOWNLOAD_URL = `https://${PICARD_HOST}/downloads/`;

function host_of(url) {
  try {
    return new URL(url).host;
  } catch {
    return '';
  }
}
