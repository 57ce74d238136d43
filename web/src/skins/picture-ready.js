// Pictures decoded ahead of the style rules that draw them. A rule whose
// picture is still loading draws its element empty for a frame or more, so
// a change of pictures waits until the new ones are ready; the answered
// image elements keep the decoded pictures at hand while they are held.

// The web view starts a decoder thread for each picture decoding at once:
// a skin's hundreds of pictures at once held the page for seconds while it
// made them, so they decode a few at a time.
const DECODE_AT_ONCE = 16;

async function decoded(url) {
  const img = new Image();
  img.src = url;
  try {
    await img.decode();
  } catch {
    // A picture that cannot be decoded draws nothing either way.
  }
  return img;
}

// `wanted()` is asked before each batch: once it answers false the rest is
// left undecoded.
export async function decoded_pictures(urls, wanted = () => true) {
  const distinct = [...new Set(urls)].filter(Boolean);
  const pictures = [];
  for (let i = 0; i < distinct.length && wanted(); i += DECODE_AT_ONCE) {
    pictures.push(...(await Promise.all(distinct.slice(i, i + DECODE_AT_ONCE).map(decoded))));
  }
  return pictures;
}
