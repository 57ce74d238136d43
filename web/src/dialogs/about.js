// The About box and the licence window it opens. The version and identifier
// come from the running program; the licence text is the notices file the
// build puts beside the pages.

import { app_identifier, app_version, open_url } from '../back-end/bridge.js';
import { dialog_button, element, open_dialog } from './dialogs.js';
import { show_notice } from '../top-bar/messages.js';
import { CREDITS_URL, PLAYER_LIBRARY_ABOUT_URL, PLAYER_LIBRARY_HOST } from '../top-bar/web-addresses.js';

const PLAYER_ID = 'com.velmo.player';
export const NO_CREDITS_ADDRESS =
  "This build of VELMO has no web address for the credits page (it was made without the maker's address).";
export const NO_NOTICES =
  'The licence list is made when the app is built (Tools\\make-notices) - it is not in this build.';

function asked(get) {
  try {
    return String(get() ?? '');
  } catch {
    return '';
  }
}

// The notices text, or the fixed explanation. The page's server answers its
// start page for a missing file, so only a plain-text answer counts.
export async function licence_text(fetch_text = fetch) {
  try {
    const answer = await fetch_text('/THIRD-PARTY-NOTICES.txt');
    const type = answer.headers.get('content-type') ?? '';
    if (!answer.ok || !type.startsWith('text/plain')) return NO_NOTICES;
    const text = await answer.text();
    return text.trim() ? text : NO_NOTICES;
  } catch {
    return NO_NOTICES;
  }
}

let about = null;

export function show_about() {
  about?.close();
  const version = asked(app_version);
  const id = asked(app_identifier);
  const name = id === PLAYER_ID ? 'VELMO' : 'VELMO ORBA';
  const dialog = open_dialog('ABOUT', { wrap_class: 'vel-about', class_name: 'vel-about-box', enter_closes: true });
  about = dialog;
  const text = element('div', 'te-msg');
  const title = element('b', 'vel-about-name', name);
  text.append(title);
  if (version) text.append(' \u00a0v', version);
  const purpose = `A music player with classic-style skins and full-screen visuals${
    id === PLAYER_ID ? '' : ", made to work alongside Dravik (it shares DV's library)"}.`;
  text.append(
    element('br'), element('br'), purpose, element('br'), element('br'),
    'Built on ', element('b', '', 'Webamp'), ' (MIT licence) and the ', element('b', '', 'Butterchurn'),
    ' visualizer (MIT licence).', element('br'), 'Skins you add yourself belong to their authors.',
  );
  dialog.body.append(text);
  const act = (label, run) => {
    const b = dialog_button(label);
    b.addEventListener('click', () => {
      dialog.close();
      run();
    });
    dialog.buttons.append(b);
    return b;
  };
  act('LICENCES', show_licences);
  act('CREDITS', () => {
    if (CREDITS_URL) open_url(CREDITS_URL).catch(() => {});
    else show_notice(NO_CREDITS_ADDRESS, 'warn');
  });
  act(PLAYER_LIBRARY_HOST, () => open_url(PLAYER_LIBRARY_ABOUT_URL).catch(() => {}));
  act('OK', () => {}).focus();
}

async function show_licences() {
  const dialog = open_dialog('LICENCES & CREDITS', { wrap_class: 'vel-about', class_name: 'vel-lic' });
  const block = element('pre', 'vel-lic-text', 'reading...');
  dialog.body.append(block);
  const ok = dialog_button('OK');
  ok.addEventListener('click', () => dialog.close());
  dialog.buttons.append(ok);
  ok.focus();
  block.textContent = await licence_text();
}
