// What is dragged onto a page from outside is taken by the page and dropped
// there unused, unless a part of the page takes it itself (the player's
// windows take dropped files in their own handlers, which run after these;
// the web view hides the files another program drops, which reach the
// player through the back end instead). A drop the page leaves open is the
// web view's to handle: it would open a dragged link in place of the page,
// or run a javascript: address inside it with every command. Listened to in
// the capture phase, so a handler that stops the event cannot leave the
// drop open.
export function refuse_drops(target = globalThis) {
  const cancel = (e) => e.preventDefault();
  target.addEventListener('dragover', cancel, true);
  target.addEventListener('drop', cancel, true);
}
