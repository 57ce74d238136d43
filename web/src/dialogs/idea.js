// SEND AN IDEA: a short message from the user straight to the maker, with an
// optional name or address for an answer. The unsent text is kept in local
// storage across closes and restarts until a send succeeds.

import { app_version } from '../back-end/bridge.js';
import { dialog_button, element } from './dialogs.js';
import { IDEA_ENDPOINT } from '../top-bar/web-addresses.js';

const DRAFT_KEY = 'idea.draft';
const MAX_TEXT = 2000;
const MAX_FROM = 120;
const ABORT_MS = 15000;
const CLOSE_AFTER_MS = 1600;
const KEPT = ' Your text is kept - try again later.';
const UNREACHABLE = "Couldn't reach the website - no internet?";
export const NO_IDEA_ADDRESS = "This build of VELMO has no web address to send ideas to (it was made without the maker's address).";

export function idea_os(user_agent) {
  const ua = String(user_agent ?? '').toLowerCase();
  if (ua.includes('android')) return 'Android';
  if (ua.includes('mac')) return 'Mac';
  if (ua.includes('windows')) return 'Windows';
  return 'other';
}

// The message to send, or null when the text is too short.
export function idea_message({ app, ver, os, text, from }) {
  const body = String(text ?? '').trim().slice(0, MAX_TEXT);
  if (body.length < 3) return null;
  return { app, ver: ver ?? '', os, text: body, from: String(from ?? '').trim().slice(0, MAX_FROM) };
}

// Sends a message: answers null on success, else the sentence to show.
// Without an endpoint nothing is tried: no network could help.
export async function send_idea(message, { endpoint = IDEA_ENDPOINT, fetch_fn = fetch, timers = globalThis } = {}) {
  if (!endpoint) return NO_IDEA_ADDRESS;
  const abort = new AbortController();
  const timer = timers.setTimeout(() => abort.abort(), ABORT_MS);
  try {
    const answer = await fetch_fn(endpoint, {
      method: 'POST',
      headers: { 'Content-Type': 'text/plain' },
      body: JSON.stringify(message),
      signal: abort.signal,
    });
    let reply = {};
    try {
      reply = (await answer.json()) ?? {};
    } catch {
      reply = {};
    }
    if (answer.ok && reply.ok === true) return null;
    return `${reply.error || `the website said no (${answer.status})`}${KEPT}`;
  } catch {
    return `${UNREACHABLE}${KEPT}`;
  } finally {
    timers.clearTimeout(timer);
  }
}

function read_draft() {
  try {
    const d = JSON.parse(localStorage.getItem(DRAFT_KEY) ?? '');
    return { text: typeof d?.text === 'string' ? d.text : '', from: typeof d?.from === 'string' ? d.from : '' };
  } catch {
    return { text: '', from: '' };
  }
}

function write_draft(text, from) {
  try {
    localStorage.setItem(DRAFT_KEY, JSON.stringify({ text, from }));
  } catch {
    // A draft that cannot be kept is only lost when the page goes.
  }
}

function forget_draft() {
  try {
    localStorage.removeItem(DRAFT_KEY);
  } catch {
    // Nothing kept, nothing to remove.
  }
}

const STYLE = `
.idea-wrap { position: fixed; inset: 0; z-index: 100001; display: flex; align-items: center; justify-content: center;
  background: rgba(0, 0, 0, 0.6); }
.idea-box { width: 460px; max-width: calc(100vw - 32px); box-sizing: border-box; padding: 14px 16px; display: flex;
  flex-direction: column; gap: 8px; background: #15171d; color: #e6e9f0; border: 1px solid #3a3f4b; border-radius: 4px;
  font: 12px "Liberation Sans", sans-serif; }
.idea-box h3 { margin: 0; letter-spacing: 0.08em; font-size: 13px; }
.idea-box p { margin: 0; line-height: 1.45; }
.idea-note { color: #a7adbb; }
.idea-text { height: 130px; resize: vertical; }
.idea-text, .idea-from { box-sizing: border-box; width: 100%; padding: 5px; border: 1px solid #4a5060; background: #000;
  color: #e6e9f0; font: inherit; }
.idea-msg { min-height: 16px; }
.idea-msg.bad { color: #ff8a7a; }
.idea-msg.good { color: #5ce67a; }
.idea-box .te-buttons { padding: 0; }
`;

function add_style_once() {
  if (document.getElementById('idea-css')) return;
  const style = element('style', '', STYLE);
  style.id = 'idea-css';
  document.head.append(style);
}

let open_form = null;

export function open_idea_form(app_name, version) {
  open_form?.remove();
  let ver = version;
  if (ver === undefined) {
    try {
      ver = String(app_version() ?? '');
    } catch {
      ver = '';
    }
  }
  add_style_once();
  const wrap = element('div', 'idea-wrap');
  const box = element('div', 'idea-box');
  const text = element('textarea', 'idea-text');
  text.maxLength = MAX_TEXT;
  text.placeholder = 'Your idea...';
  const from = element('input', 'idea-from');
  from.type = 'text';
  from.maxLength = MAX_FROM;
  from.placeholder = "Your name or email - only if you'd like an answer (optional)";
  const draft = read_draft();
  text.value = draft.text;
  from.value = draft.from;
  const line = element('div', 'idea-msg');
  const cancel = dialog_button('CANCEL');
  const send = dialog_button('SEND');
  const buttons = element('div', 'te-buttons');
  buttons.append(cancel, send);
  box.append(
    element('h3', '', 'SEND AN IDEA'),
    element('p', '', `An idea, a wish, or something that doesn't work right in ${app_name}? Write it here and it goes straight to the maker.`),
    element('p', 'idea-note', "Only what you type is sent (with the app's name and version)."),
    text, from, line, buttons,
  );
  wrap.append(box);

  const keep = () => write_draft(text.value, from.value);
  const close = () => {
    keep();
    wrap.remove();
    if (open_form === wrap) open_form = null;
  };
  const say = (message, kind) => {
    line.textContent = message;
    line.className = `idea-msg ${kind}`;
  };
  text.addEventListener('input', keep);
  from.addEventListener('input', keep);
  cancel.addEventListener('click', close);
  wrap.addEventListener('mousedown', (e) => {
    if (e.target === wrap) close();
  });
  for (const type of ['keydown', 'keyup']) {
    wrap.addEventListener(type, (e) => {
      e.stopPropagation();
      if (type === 'keydown' && e.key === 'Escape') close();
    });
  }
  send.addEventListener('click', async () => {
    const message = idea_message({ app: app_name, ver, os: idea_os(navigator.userAgent), text: text.value, from: from.value });
    if (!message) {
      say('Write a few words first', 'bad');
      text.focus();
      return;
    }
    send.disabled = true;
    say('Sending...', '');
    const failure = await send_idea(message);
    if (failure) {
      send.disabled = false;
      say(failure, 'bad');
      return;
    }
    forget_draft();
    text.value = '';
    from.value = '';
    say('Sent - thank you!', 'good');
    setTimeout(() => {
      wrap.remove();
      if (open_form === wrap) open_form = null;
    }, CLOSE_AFTER_MS);
  });
  if (!IDEA_ENDPOINT) {
    send.disabled = true;
    say(NO_IDEA_ADDRESS, 'bad');
  }
  document.body.append(wrap);
  open_form = wrap;
  // At once: the form hears Escape only from inside, and a key pressed as it
  // opens must not reach the player behind it.
  text.focus();
}
