// Pictures decoded ahead of the style rules that draw them. A rule whose
// picture is still loading draws its element empty for a frame or more, so
// a change of pictures waits until the new ones are ready; the answered
// image elements keep the decoded pictures at hand while they are held.
export function decoded_pictures(urls) {
  return Promise.all([...new Set(urls)].filter(Boolean).map(async (url) => {
    const img = new Image();
    img.src = url;
    try {
      await img.decode();
    } catch {
      // A picture that cannot be decoded draws nothing either way.
    }
    return img;
  }));
}
