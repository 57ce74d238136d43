// The format the player shows for the playing song (KBPS, KHZ, mono or
// stereo), read from the song's own file the first time it becomes the
// current song. Every song gets it this one way, whether it was added from
// the command line, restored after a restart or inserted by the page, so the
// same file always shows the same figures. (The player itself is changed to
// read none and to invent none: patches/webamp.mjs.)

// Only the headers: the bit rate of a compressed file is in its first frames.
const READ_OPTIONS = { duration: false, skipCovers: true, skipPostHeaders: true };

// Bits per second for a file of `size` bytes lasting `seconds`: the tag
// reader's own rate for a compressed file; for a lossless one, or when the
// reader names none, the file's bits over its length.
function average_bitrate(format, size, seconds) {
  const length = format.duration > 0 ? format.duration : seconds;
  if (format.bitrate > 0 && !format.lossless) return format.bitrate;
  if (size > 0 && length > 0) return (size * 8) / length;
  return format.bitrate > 0 ? format.bitrate : null;
}

// The format of the song at `url` ({ bitrate, sampleRate, numberOfChannels },
// null when nothing is known); `seconds` is its length when the player knows
// it. Only the file's start is read: the download stops once the tag reader
// has what it needs.
async function read_song_format(url, seconds, load_reader = () => import('music-metadata')) {
  const stop = new AbortController();
  try {
    const response = await fetch(url, { signal: stop.signal });
    if (!response.ok || !response.body) return null;
    const size = Number(response.headers.get('content-length')) || undefined;
    let format = {};
    try {
      const reader = await load_reader();
      // The kind of file is told by its bytes, as for the player's own reading.
      ({ format } = await reader.parseWebStream(response.body, { size }, READ_OPTIONS));
    } catch {
      // A file the tag reader does not understand still has a size and a length.
    }
    const bitrate = average_bitrate(format, size, seconds);
    if (bitrate == null && !format.sampleRate) return null;
    return { bitrate, sampleRate: format.sampleRate ?? null, numberOfChannels: format.numberOfChannels ?? null };
  } catch {
    return null;
  } finally {
    stop.abort();
  }
}

// A store middleware of the player: once per song, when it becomes the
// current song, its format is read and handed to the player with the song's
// tags as they are then.
export function read_formats_of_current_songs(read = read_song_format) {
  const asked = new Set();
  return (store) => (next) => (action) => {
    const result = next(action);
    const { playlist, tracks } = store.getState();
    const id = playlist.currentTrack;
    const track = id == null ? null : tracks[id];
    if (track?.url && !asked.has(id)) {
      asked.add(id);
      read(track.url, track.duration).then((format) => {
        const now = store.getState().tracks[id];
        if (!format || !now) return;
        store.dispatch({
          type: 'SET_MEDIA_TAGS',
          id,
          title: now.title,
          artist: now.artist,
          album: now.album,
          albumArtUrl: now.albumArtUrl ?? null,
          ...format,
        });
      });
    }
    return result;
  };
}
