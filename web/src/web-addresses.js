// The outside web pages the main page names or sends to the user's browser
// through `open_url`, which opens https addresses only.
export const SKIN_ARCHIVE_HOST = 'skins.webamp.org';
export const SKIN_ARCHIVE_URL = `https://${SKIN_ARCHIVE_HOST}/`;
export const MAKER_HOST = 'velmo.app';
// The general web search whose results page is the lyrics panel's default
// lyrics site.
export const WEB_SEARCH_HOST = 'www.google.com';
