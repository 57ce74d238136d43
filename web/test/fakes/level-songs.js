// Songs for the level store: a decoded song from one channel of samples, and
// a store environment whose fetch and decoder serve the songs by address.

export function decoded(samples, duration = samples.length / 44100) {
  const data = Float32Array.from(samples);
  return { duration, numberOfChannels: 1, getChannelData: () => data };
}

export function level_rig(songs, extra = {}) {
  const fetched = [];
  const env = {
    fetch: async (url) => {
      fetched.push(url);
      if (!(url in songs)) return { ok: false, status: 404 };
      return { ok: true, headers: { get: () => null }, arrayBuffer: async () => ({ byteLength: 10, url }) };
    },
    decode: async (data) => songs[data.url],
    probe_duration: async (url) => songs[url]?.duration ?? NaN,
    ...extra,
  };
  return { env, fetched };
}
