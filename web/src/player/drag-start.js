// A press that turns into the desktop's own window move: once the pointer,
// still held down, has gone 4 screen pixels from where it was pressed
// (horizontal plus vertical), the move is handed over; the desktop can only
// take it while the button is down. A release before that does nothing.

const DRAG_AFTER_PX = 4;

function far_enough(from, to) {
  return Math.abs(to.screenX - from.screenX) + Math.abs(to.screenY - from.screenY) >= DRAG_AFTER_PX;
}

// Watches the mouse from the press `press` on; `start_drag()` runs at most once.
export function drag_after_move(press, start_drag, target = window) {
  const from = { screenX: press.screenX, screenY: press.screenY };
  const stop = () => {
    target.removeEventListener('mousemove', move, true);
    target.removeEventListener('mouseup', stop, true);
  };
  function move(e) {
    if ((e.buttons & 1) === 0) {
      stop();
    } else if (far_enough(from, e)) {
      stop();
      start_drag();
    }
  }
  target.addEventListener('mousemove', move, true);
  target.addEventListener('mouseup', stop, true);
}
