// Button feedback and toasts: the last pressed button shows while the command
// it started runs (busy, then a ring for its answer), and a command's message
// shortly after a press shows as a toast at the bottom of the page.

import { page_clock } from '../frames/page-frames.js';

const PRESS_COUNTS_MS = 1500;
const BUSY_AFTER_MS = 350;
const PRESS_LOOK_MS = 140;
const OK_RING_MS = 700;
const BAD_RING_MS = 1600;
const TOAST_AFTER_PRESS_MS = 8000;
const TOAST_SHOWN_MS = 4000;
const TOAST_FADE_MS = 250;
const MAX_TOASTS = 3;
const BUTTONS = 'button, [role=button], input[type=button], input[type=submit], .btn';
const BAD_WORDS = /fail|error|can't|cannot|couldn't|not found|refused|denied|wrong/i;

// What the last pressed button shows while the command it started runs.
// `mono_now()` is a monotonic clock in ms; `timers` has set(fn, ms) and clear(id).
export function create_feedback({ mono_now, timers }) {
  let last = null;
  let last_at = mono_now();  // before any press, the page's load counts
  const busy = new WeakMap();
  const rings = new WeakMap();

  function flash(el, cls, ms) {
    el.classList.add(cls);
    timers.set(() => el.classList.remove(cls), ms);
  }

  function ring(el, ok) {
    const previous = rings.get(el);
    if (previous) timers.clear(previous);
    el.classList.remove('fbx-ok', 'fbx-bad');
    const cls = ok ? 'fbx-ok' : 'fbx-bad';
    el.classList.add(cls);
    rings.set(el, timers.set(() => {
      el.classList.remove(cls);
      rings.delete(el);
    }, ok ? OK_RING_MS : BAD_RING_MS));
  }

  function press(el, pointer_down) {
    last = el;
    last_at = mono_now();
    if (pointer_down) flash(el, 'fbx-press', PRESS_LOOK_MS);
  }

  function track(cmd, promise) {
    if (String(cmd).startsWith('plugin:event')) return;
    const el = last;
    if (!el || mono_now() - last_at >= PRESS_COUNTS_MS || !el.isConnected) return;
    let made_busy = false;
    const timer = timers.set(() => {
      made_busy = true;
      busy.set(el, (busy.get(el) || 0) + 1);
      el.classList.add('fbx-busy');
      el.setAttribute('aria-busy', 'true');
    }, BUSY_AFTER_MS);
    const settled = (ok) => {
      try {
        timers.clear(timer);
        if (!made_busy) {
          if (!ok) ring(el, false);
          return;
        }
        const left = Math.max(0, (busy.get(el) || 0) - 1);
        busy.set(el, left);
        if (left > 0) return;
        el.classList.remove('fbx-busy');
        el.removeAttribute('aria-busy');
        ring(el, ok);
      } catch {
        // Feedback never affects the command.
      }
    };
    promise.then(() => settled(true), () => settled(false));
  }

  const since_press = () => mono_now() - last_at;
  return { press, track, since_press };
}

// The text a toast would show, or null when it shows none: empty, no press
// within 8 s, or a text still in progress ("...").
export function toast_text(text, since_press_ms) {
  const t = String(text ?? '').trim();
  if (!t || since_press_ms >= TOAST_AFTER_PRESS_MS || t.endsWith('...') || t.endsWith('\u2026')) return null;
  return t;
}

export function toast_is_bad(text) {
  return BAD_WORDS.test(text);
}

// Shows toasts at the bottom of the page. `doc` is the document, `timers`
// as above, `next_frame(fn)` runs fn on the next animation frame.
export function create_toaster({ doc, timers, next_frame }) {
  function box() {
    let b = doc.getElementById('fbx-toasts');
    if (!b) {
      b = doc.createElement('div');
      b.id = 'fbx-toasts';
      doc.body.appendChild(b);
    }
    return b;
  }

  return function show_toast(text, bad) {
    const b = box();
    for (const old of [...b.children]) if (old.textContent === text) old.remove();
    const toast = doc.createElement('div');
    toast.className = bad ? 'fbx-toast bad' : 'fbx-toast';
    toast.textContent = text;  // outside text stays text
    toast.addEventListener('click', () => toast.remove());
    b.appendChild(toast);
    while (b.children.length > MAX_TOASTS) b.children[0].remove();
    next_frame(() => toast.classList.add('on'));
    timers.set(() => {
      toast.classList.remove('on');
      timers.set(() => toast.remove(), TOAST_FADE_MS);
    }, TOAST_SHOWN_MS);
  };
}

const FEEDBACK_STYLE = `
.fbx-press { filter: brightness(1.35); transform: scale(0.96); }
.fbx-busy { position: relative; animation: fbx-pulse 0.9s ease-in-out infinite; padding-right: 1.6em; }
.fbx-busy::after {
  content: ''; position: absolute; right: 0.4em; top: 50%; width: 0.8em; height: 0.8em; margin-top: -0.4em;
  border: 2px solid currentColor; border-right-color: transparent; border-radius: 50%;
  animation: fbx-spin 0.7s linear infinite;
}
.fbx-ok { box-shadow: 0 0 0 2px #3ecf6e; }
.fbx-bad { box-shadow: 0 0 0 2px #e5484d; }
@keyframes fbx-pulse { 50% { opacity: 0.6; } }
@keyframes fbx-spin { to { transform: rotate(360deg); } }
#fbx-toasts {
  position: fixed; left: 50%; bottom: 24px; transform: translateX(-50%); z-index: 2147483647;
  display: flex; flex-direction: column; align-items: center; gap: 6px; pointer-events: none;
}
.fbx-toast {
  pointer-events: auto; cursor: pointer; max-width: 80vw; padding: 8px 14px; border-radius: 6px;
  font: 13px/1.35 sans-serif; color: #fff; background: #1d7a45; box-shadow: 0 4px 14px rgba(0, 0, 0, 0.45);
  opacity: 0; transform: translateY(8px); transition: opacity 0.2s, transform 0.2s;
}
.fbx-toast.bad { background: #a8262b; }
.fbx-toast.on { opacity: 1; transform: none; }
`;

// ---------------------------------------------------------------------------
// This page's instances

const page_timers = {
  set: (fn, ms) => setTimeout(fn, ms),
  clear: (id) => clearTimeout(id),
};
const mono_now = () => (typeof performance !== 'undefined' ? performance.now() : Date.now());
export const feedback = create_feedback({ mono_now, timers: page_timers });
let show_toast = null;

export function toast_if_recent(text) {
  const t = toast_text(text, feedback.since_press());
  if (t === null || !show_toast) return;
  try {
    show_toast(t, toast_is_bad(t));
  } catch {
    // A toast that cannot be shown is no reason to fail the caller.
  }
}

export function install_feedback() {
  if (window.__vel_feedback_installed) return;
  Object.defineProperty(window, '__vel_feedback_installed', { value: true });
  if (!document.getElementById('fbx-style')) {
    const style = document.createElement('style');
    style.id = 'fbx-style';
    style.textContent = FEEDBACK_STYLE;
    (document.head || document.documentElement).appendChild(style);
  }
  const on_press = (event) => {
    const target = event.target instanceof Element ? event.target : event.target?.parentElement;
    const el = target?.closest(BUTTONS);
    if (el && !el.disabled) feedback.press(el, event.type === 'pointerdown');
  };
  window.addEventListener('pointerdown', on_press, true);
  window.addEventListener('click', on_press, true);
  show_toast = create_toaster({ doc: document, timers: page_timers, next_frame: page_clock().next_frame });
}
