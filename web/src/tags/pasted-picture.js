// The picture a paste carries. A picture copied in another program reaches
// the web view's paste event without items, while the clipboard itself,
// read inside that event, holds it; a picture copied in a page comes as an
// item of the event.

// The first picture of the paste as a Blob, or null. Only a picture taken
// from the event's own items stops the page's handling of that paste: the
// clipboard's answer comes after the event has been handled.
export async function picture_from_paste(event, clipboard = globalThis.navigator?.clipboard) {
  const items = [...(event.clipboardData?.items ?? [])];
  const item = items.find((i) => String(i.type).startsWith('image/'));
  const file = item?.getAsFile?.();
  if (file) {
    event.preventDefault();
    event.stopImmediatePropagation();
    return file;
  }
  if (items.length || typeof clipboard?.read !== 'function') return null;
  try {
    for (const entry of await clipboard.read()) {
      const type = entry.types.find((t) => t.startsWith('image/'));
      if (type) return await entry.getType(type);
    }
  } catch {
    // The clipboard was refused or holds nothing readable: not a picture.
  }
  return null;
}

// The picture as a data URL.
export function data_url_of(blob) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(blob);
  });
}
