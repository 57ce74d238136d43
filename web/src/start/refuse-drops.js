// What is dragged onto a page from outside is taken by the page and dropped
// there unused, unless a part of the page takes it itself (the player's
// windows take dropped files in their own handlers, which run after these;
// the web view hides the files another program drops, which reach the
// player through the back end instead). A drop the page leaves open is the
// web view's to handle: it would open a dragged link in place of the page,
// or run a javascript: address inside it with every command. Listened to in
// the capture phase, so a handler that stops the event cannot leave the
// drop open. The one drop left to the web view is plain text, carrying no
// address and no file, onto a text box (the library's search): it lands
// there as text.

const TEXT_BOXES = 'input:not([type]), input[type="text"], input[type="search"], textarea';

// Whether a drag event is plain text over a text box the user may type in.
export function is_text_into_box(e) {
  const types = [...(e.dataTransfer?.types ?? [])];
  if (!types.includes('text/plain') || types.some((t) => t === 'Files' || t === 'text/uri-list')) return false;
  const box = e.target?.closest?.(TEXT_BOXES);
  return !!box && !box.disabled && !box.readOnly;
}

export function refuse_drops(target = globalThis) {
  const cancel = (e) => {
    if (!is_text_into_box(e)) e.preventDefault();
  };
  target.addEventListener('dragover', cancel, true);
  target.addEventListener('drop', cancel, true);
}
