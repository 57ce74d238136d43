// The splash page's whole script: it shows the start-up text the main page
// sets, and a press anywhere asks for the player at once. Opened outside the
// program (no back end) both calls answer an empty text, so the page stays
// quiet.
import { invoke } from './back-end/ipc.js';
import { refuse_drops } from './start/refuse-drops.js';

refuse_drops();

const POLL_MS = 150;

function ask(cmd) {
  return Promise.resolve()
    .then(() => invoke(cmd))
    .then((answer) => (typeof answer === 'string' ? answer : ''), () => '');
}

// Each ask waits for the previous answer, so a busy back end never gets a queue.
async function poll(status) {
  const text = await ask('splash_text');
  if (text) status.textContent = text;
  setTimeout(() => poll(status), POLL_MS);
}

poll(document.getElementById('st'));
addEventListener('mousedown', () => ask('app_ready'));
