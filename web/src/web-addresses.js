// The outside web pages the main page names or sends to the user's browser
// through `open_url`, which opens https addresses only.
export const SKIN_ARCHIVE_HOST = 'skins.webamp.org';
export const SKIN_ARCHIVE_URL = `https://${SKIN_ARCHIVE_HOST}/`;
export const MAKER_HOST = 'velmo.app';
// The general web search: its results page is the lyrics panel's default
// lyrics site, and its picture search is what "Find online" opens for a cover.
export const WEB_SEARCH_HOST = 'www.google.com';
export const image_search_url = (query) => `https://${WEB_SEARCH_HOST}/search?tbm=isch&q=${encodeURIComponent(query)}`;
// Where MusicBrainz Picard is downloaded.
export const PICARD_HOST = 'picard.musicbrainz.org';
export const PICARD_DOWNLOAD_URL = `https://${PICARD_HOST}/downloads/`;
