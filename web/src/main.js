import './main.css';
import { invoke } from './ipc.js';

// Two animation frames, or a short timeout when frames are held back.
function frames_or_timeout(ms) {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, ms);
    requestAnimationFrame(() => requestAnimationFrame(() => { clearTimeout(timer); resolve(); }));
  });
}

async function start_page() {
  await frames_or_timeout(500);
  await invoke('diag_log', { text: `[main] page started ${innerWidth}x${innerHeight}` });
}

start_page();
