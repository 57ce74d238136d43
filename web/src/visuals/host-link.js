// The visuals worker's stand-in on software drawing: the presets draw in the
// program's hidden visuals page (visuals-host.js), which has a web process
// of its own. A frame the software GL driver would take minutes over cannot
// be cut short in a process, so ending this link ends that page's process,
// and its work with it; a worker of the player's own page, ended, would
// leave its frame to the driver and keep a core busy until it was done.
//
// The link answers as a worker does (visuals-in-worker.js): `postMessage`,
// `onmessage`, `onerror`, `terminate`. The pictures come as pixels, top row
// first, and are handed on as bitmaps, in the order the messages came.

import { visuals_host } from '../back-end/bridge.js';

let links = 0;

const picture_of = ({ pixels, width, height }) =>
  createImageBitmap(new ImageData(new Uint8ClampedArray(pixels.buffer, pixels.byteOffset, width * height * 4), width, height));

export function make_host_link({ ask_host = visuals_host, Channel = BroadcastChannel, to_picture = picture_of } = {}) {
  const name = `visuals-${Date.now().toString(36)}-${++links}`;
  const channel = new Channel(name);
  let ended = false;
  let arrivals = Promise.resolve();
  const link = {
    onmessage: null,
    onerror: null,
    // The host draws each frame's pixels for the link to carry.
    postMessage(message) {
      if (!ended) channel.postMessage(message?.type === 'create' ? { ...message, pixels: true } : message);
    },
    terminate() {
      if (ended) return;
      ended = true;
      channel.close();
      ask_host(name, false).catch(() => {});
    },
  };
  const hand_on = async (data) => {
    const message = data?.type === 'frame' && data.pixels ? { ...data, pixels: null, picture: await to_picture(data) } : data;
    if (ended) message.picture?.close?.();
    else link.onmessage?.({ data: message });
  };
  channel.onmessage = ({ data }) => {
    arrivals = arrivals.then(() => hand_on(data)).catch((e) => link.onerror?.(e));
  };
  ask_host(name, true).catch((e) => link.onerror?.(e));
  return link;
}
