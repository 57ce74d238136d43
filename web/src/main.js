import './main.css';
import { listen } from './ipc.js';
import { report_page_problems } from './messages.js';
import { start_page } from './startup.js';

report_page_problems();
// Browser tests of the page hand in a stand-in media class before any script runs.
start_page({ listen, ...(globalThis.__vel_test_media ? { media_factory: globalThis.__vel_test_media } : {}) });
