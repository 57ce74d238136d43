// The UPDATE READY box that an update check opens, and the install it starts.

import { check_update, install_update } from '../back-end/bridge.js';
import { dialog_button, element, open_dialog } from './dialogs.js';
import { show_status } from '../top-bar/messages.js';
import { save_settings_now } from '../settings/settings.js';
import { make_update_check } from './update-check.js';

const KEPT = 'Your playlist, library and settings are kept. VELMO closes and opens again by itself.';

let box = null;

// Settings are saved before the install: on success the program ends.
async function install_now(dialog, buttons) {
  for (const b of buttons) b.disabled = true;
  dialog.body.replaceChildren(
    element('b', '', 'Downloading the update...'), element('br'), element('br'), 'VELMO closes and opens again by itself.',
  );
  try {
    await save_settings_now();
    await install_update();
  } catch (e) {
    dialog.close();
    show_status(`The update didn't install - ${e}`);
  }
}

function show_update_box({ version, notes }) {
  box?.close();
  const dialog = open_dialog('UPDATE READY', { wrap_class: 'vel-upd', background_closes: false });
  box = dialog;
  const text = element('div', 'te-msg');
  text.append(element('b', 'vel-upd-version', `VELMO ${version}`), element('br'), element('br'));
  if (notes) text.append(element('span', 'vel-upd-notes', notes), ' ');
  text.append(KEPT);
  dialog.body.append(text);
  const later = dialog_button('LATER');
  const now = dialog_button('UPDATE NOW');
  later.addEventListener('click', () => dialog.close());
  now.addEventListener('click', () => install_now(dialog, [later, now]));
  dialog.buttons.append(later, now);
  now.focus();
}

export const check_for_updates = make_update_check({
  check_update,
  status: (text) => show_status(text),
  offer: show_update_box,
  is_mac: /Mac/i.test(globalThis.navigator?.userAgent ?? ''),
});
