// The hidden page the visual presets draw in on software drawing, in a web
// process of its own that the program ends to end a frame the GL driver
// would take minutes over (host-link.js). Its worker draws as the player's
// own would (visuals-worker.js); this page only carries the messages between
// that worker and the player's page, over the channel named in its address.

const channel = new BroadcastChannel(location.hash.slice(1));
const worker = new Worker(globalThis.__VEL_VISUALS_WORKER__, { type: 'module' });
worker.onmessage = ({ data }) => channel.postMessage(data);
worker.onerror = (e) => channel.postMessage({ type: 'failed', error: String(e.message ?? e) });
channel.onmessage = ({ data }) => worker.postMessage(data);
