// What our changes to the player library call (patches/webamp.mjs): the
// playlist rules and the kept skin parse with its download.
import { webamp_hook as playlist_rules } from './playlist.js';
import { fetch_skin, parse_skin } from './skin-cache.js';

export const webamp_hook = { ...playlist_rules, fetch_skin, parse_skin };
