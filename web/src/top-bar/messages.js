// The status line in the top bar and the notice at the bottom of the page,
// through which every part of the page talks to the user. Texts often carry
// file names, tags or server answers, so they only ever go in as text.

import { toast_if_recent } from '../back-end/button-feedback.js';

const NOTICE_HIDE_MS = { ok: 2500, warn: 7000 };
const NO_TOAST_PREFIXES = ['Playing ', 'Enqueued ', 'Added '];

// A user's own answer stays readable this long before a notice nobody
// asked for (the page's own news) may take its place.
const ASIDE_AFTER_MS = 2500;

let status_timer = null;
let notice_timer = null;
let just_said = false;
let just_said_timer = null;
let aside = null;

export function show_status(text, ms = 5000, toast = true) {
  const line = document.getElementById('st');
  const shown = String(text ?? '');
  just_said = true;
  clearTimeout(just_said_timer);
  just_said_timer = setTimeout(() => {
    just_said = false;
    show_aside_when_free();
  }, ASIDE_AFTER_MS);
  if (line) {
    line.textContent = shown;
    line.title = shown;
  }
  clearTimeout(status_timer);
  status_timer = setTimeout(() => {
    const el = document.getElementById('st');
    if (el) {
      el.textContent = '';
      el.title = '';
    }
  }, ms);
  if (toast && !NO_TOAST_PREFIXES.some((p) => shown.startsWith(p))) toast_if_recent(shown);
}

export function show_notice(text, kind = 'ok') {
  show_status(text, kind === 'ok' ? 5000 : 15000, false);
  let box = document.getElementById('vel-notice');
  if (!box) {
    box = document.createElement('div');
    box.id = 'vel-notice';
    box.addEventListener('click', () => {
      clearTimeout(notice_timer);
      box.className = '';
      show_aside_when_free();
    });
    document.body.appendChild(box);
  }
  box.textContent = String(text ?? '');
  box.className = `on ${kind}`;
  clearTimeout(notice_timer);
  const hide = NOTICE_HIDE_MS[kind];
  if (hide) {
    notice_timer = setTimeout(() => {
      box.className = '';
      show_aside_when_free();
    }, hide);
  }
}

// A notice the user did not ask for: it waits while another notice shows or
// the status line has just answered the user, so it never covers that answer.
// It is dropped if `still()` no longer holds when its turn comes; a newer one
// takes the place of one still waiting.
export function show_notice_aside(text, kind = 'warn', still = () => true) {
  aside = { text, kind, still };
  show_aside_when_free();
}

function show_aside_when_free() {
  if (!aside) return;
  if (!aside.still()) {
    aside = null;
    return;
  }
  // The notice as it hides, or the status line's answer as it grows old,
  // calls back here.
  if (just_said || document.getElementById('vel-notice')?.className.startsWith('on')) return;
  const { text, kind } = aside;
  aside = null;
  show_notice(text, kind);
}

// Any script error or unhandled rejection on the page shows on the status line.
export function report_page_problems(target = window) {
  target.addEventListener('error', (e) => {
    show_status(`Problem: ${e.message ?? e.error?.message ?? ''}`, 30000);
  });
  target.addEventListener('unhandledrejection', (e) => {
    const reason = e.reason;
    show_status(`Problem: ${reason && reason.message ? reason.message : String(reason)}`, 30000);
  });
}
