import './main.css';
// The small menus' styles come with the page, not with popup-menu.js, which
// unit tests load in node, where a stylesheet cannot be imported.
import './dialogs/popup-menu.css';
// The library's and the lyrics panel's styles come with the page: their
// code loads after the player shows, and styles loaded with it would not apply.
import './library/library.css';
import './lyrics/lyrics.css';
import { listen } from './back-end/ipc.js';
import { report_page_problems } from './top-bar/messages.js';
import { refuse_drops } from './start/refuse-drops.js';
import { start_page } from './startup.js';

refuse_drops();
report_page_problems();
// Browser tests of the page hand in a stand-in media class before any script
// runs, and reach the started page through the promise left for them; a
// program test's probe asks for that promise alone.
const test_media = globalThis.__vel_test_media;
const started = start_page({ listen, ...(test_media ? { media_factory: test_media } : {}) });
if (test_media || globalThis.__vel_test_reach_page) globalThis.__vel_test_page = started;
