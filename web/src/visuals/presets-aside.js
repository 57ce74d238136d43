// The page's visual presets, read by a worker (presets-worker.js) so the
// page keeps answering while megabytes of preset script are read. Answers
// the presets as the player's entries, or null when there are too few or the
// worker could not run; the player then takes the base presets of the
// visuals code.

const make_module_worker = (url) => new Worker(url, { type: 'module' });

export function load_presets_aside(url, { make_worker = make_module_worker, warn = (...args) => console.warn(...args) } = {}) {
  return new Promise((resolve) => {
    let worker;
    try {
      worker = make_worker(url);
    } catch (e) {
      warn('preset packs could not be read aside:', e);
      resolve(null);
      return;
    }
    const list = [];
    const finish = (presets) => {
      worker.terminate();
      resolve(presets);
    };
    worker.onmessage = ({ data }) => {
      if (!data.done) {
        list.push(...data.presets);
        return;
      }
      if (data.error) warn('preset packs failed:', data.error);
      finish(data.found ? list : null);
    };
    worker.onerror = (e) => {
      warn('preset packs could not be read aside:', e.message ?? e);
      finish(null);
    };
  });
}
