// The dialog "EDIT TAGS & ART" for one song or many: it reads the songs'
// tags, lets the user change fields and the front cover (a picture file, a
// pasted picture, or none) and writes only what was changed into every song.
// Beside it the hand-off to MusicBrainz Picard, with one question where
// Picard is when it is not found.

import './tag-editor.css';
import { file_name, open_url, picard_found, picard_locate, picard_open, pick_image, tag_read, tag_save } from '../back-end/bridge.js';
import { dialog_button, element, open_dialog } from '../dialogs/dialogs.js';
import { data_url_of, picture_from_paste } from './pasted-picture.js';
import { TAG_FIELDS, image_query, merge_tag_answers, saved_text, sent_text, tag_change } from './tag-change.js';
import { PICARD_DOWNLOAD_URL, image_search_url } from '../top-bar/web-addresses.js';

const MAX_READS = 200;

export const PICARD_MISSING = "MusicBrainz Picard isn't installed, or VELMO can't find it.";
const PICARD_CHOICES = 'If it is installed, show where the picard program is. If not, get it free, install it, then try again.';

// Says that Picard is missing and offers to locate it: true when the user
// chose to show where it is. GET PICARD opens its download page.
export function ask_to_locate_picard() {
  return new Promise((resolve) => {
    const dialog = open_dialog('PICARD NOT FOUND', { on_close: () => resolve(false), class_name: 'te-confirm' });
    const text = element('div', 'te-msg');
    text.append(PICARD_MISSING, element('br'), PICARD_CHOICES);
    dialog.body.append(text);
    const locate = dialog_button('LOCATE PICARD...');
    const get = dialog_button('GET PICARD');
    const cancel = dialog_button('Cancel');
    locate.addEventListener('click', () => {
      resolve(true);
      dialog.close();
    });
    get.addEventListener('click', () => {
      open_url(PICARD_DOWNLOAD_URL).catch(() => {});
      dialog.close();
    });
    cancel.addEventListener('click', () => dialog.close());
    dialog.buttons.append(locate, get, cancel);
    locate.focus();
  });
}

// Hands the songs to Picard: the number handed over, 0 when the user did not
// show where Picard is; other failures are the back end's text. When Picard
// is not found the user hears so first (`ask`) and is then asked where it is.
export async function send_to_picard(paths, { ask = ask_to_locate_picard } = {}) {
  try {
    return await picard_open(paths);
  } catch (e) {
    if (String(e) !== 'PICARD_NOT_FOUND') throw e;
  }
  if (!(await ask())) return 0;
  if (!(await picard_locate())) return 0;
  return picard_open(paths);
}

function titled_button(text, title) {
  const button = dialog_button(text);
  button.title = title;
  return button;
}

// The fields with their labels; Enter in a field saves.
function field_rows(several, save) {
  const inputs = {};
  const box = element('div', 'tg-fields');
  for (const [key, label] of TAG_FIELDS) {
    const row = element('label', 'te-field');
    const input = element('input');
    input.type = 'text';
    input.name = key;
    input.spellcheck = false;
    // Titles are never written in bulk.
    input.disabled = key === 'title' && several;
    input.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter') return;
      e.preventDefault();
      save();
    });
    inputs[key] = input;
    row.append(element('span', 'tg-label', label), input);
    box.append(row);
  }
  return { box, inputs };
}

// The cover column: the picture area, its info line and the cover buttons.
function cover_column() {
  const picture = element('div', 'tg-pic', 'reading...');
  const info = element('div', 'tg-info');
  const pick = dialog_button('Picture file...');
  const find = titled_button('Find online', 'Search the web for the cover. Right-click a picture > Copy image, then Ctrl+V here');
  const remove = dialog_button('Remove cover');
  const box = element('div', 'tg-cover');
  box.append(picture, info, pick, find, element('div', 'tg-info', 'or copy a picture, press Ctrl+V'), remove);
  const show_text = (text) => picture.replaceChildren(text);
  const show_picture = (src) => {
    const img = element('img');
    img.alt = '';
    img.src = src;
    picture.replaceChildren(img);
  };
  return { box, info, pick, find, remove, show_text, show_picture };
}

// Opens the dialog for `paths`. `done(paths, message)` runs after a save (the
// songs written) or a hand-off to Picard (no paths), with the status message.
export function open_tag_editor(paths, done) {
  const several = paths.length > 1;
  const state = { read: null, art: 'keep', title_as_read: '', saving: false, picard_missing: false };
  const on_paste = async (event) => {
    const blob = await picture_from_paste(event);
    if (!blob || !dialog.is_open()) return;
    const url = await data_url_of(blob);
    if (!dialog.is_open()) return;
    state.art = `b64:${url.slice(url.indexOf(',') + 1)}`;
    cover.show_picture(url);
    cover.info.textContent = 'pasted picture';
  };
  const dialog = open_dialog('EDIT TAGS & ART', {
    class_name: 'vel-tags',
    on_close: () => document.removeEventListener('paste', on_paste, true),
  });
  // A paste anywhere in the page while the dialog is open may bring a cover.
  document.addEventListener('paste', on_paste, true);

  const sub = element('div', 'tg-sub', several ? `${paths.length} tracks - only what you change is written` : file_name(paths[0] ?? ''));
  sub.title = paths.join('\n');
  const { box: fields, inputs } = field_rows(several, () => save());
  const cover = cover_column();
  const main = element('div', 'tg-main');
  main.append(fields, cover.box);
  const error = element('div', 'tg-err');
  dialog.body.append(sub, main, error);

  const save_button = dialog_button('Save to file');
  const cancel = dialog_button('Cancel');
  const picard = titled_button('Fix with Picard', 'Look the track up online in MusicBrainz Picard (tags and cover art)');
  const get_picard = titled_button('Get Picard', 'MusicBrainz Picard is free - download it, install, then Fix with Picard');
  get_picard.hidden = true;
  dialog.buttons.append(save_button, cancel, element('span', 'tg-gap'), picard, get_picard);
  // Keys reach the dialog while the tags are read.
  dialog.box.tabIndex = -1;
  dialog.box.focus();

  const typed = () => Object.fromEntries(TAG_FIELDS.map(([key]) => [key, inputs[key].value]));
  const open_address = (url) => open_url(url).catch((e) => { error.textContent = String(e); });

  async function save() {
    if (!state.read || state.saving) return;
    const change = tag_change(state.read, typed(), state.art);
    if (!change) {
      dialog.close();
      return;
    }
    state.saving = true;
    error.textContent = 'Saving...';
    let result;
    try {
      result = await tag_save(paths, change);
    } catch (e) {
      error.textContent = String(e);
      return;
    } finally {
      state.saving = false;
    }
    dialog.close();
    done(paths, saved_text(result));
  }

  async function hand_to_picard() {
    let sent;
    try {
      // Once the dialog itself says Picard was not found, its button goes
      // straight to locating it.
      sent = await send_to_picard(paths, { ask: state.picard_missing ? async () => true : undefined });
    } catch (e) {
      error.textContent = String(e);
      return;
    }
    if (!sent) return;
    dialog.close();
    done([], sent_text(sent));
  }

  cover.pick.addEventListener('click', async () => {
    let chosen;
    try {
      chosen = await pick_image();
    } catch (e) {
      error.textContent = String(e);
      return;
    }
    if (!chosen || !dialog.is_open()) return;
    state.art = `file:${chosen}`;
    cover.show_text('new picture chosen');
    cover.info.textContent = file_name(chosen);
  });
  cover.remove.addEventListener('click', () => {
    state.art = 'remove';
    cover.show_text('no cover');
    cover.info.textContent = 'will be removed';
  });
  cover.find.addEventListener('click', () => open_address(image_search_url(image_query(typed(), state.title_as_read))));
  get_picard.addEventListener('click', () => open_address(PICARD_DOWNLOAD_URL));
  save_button.addEventListener('click', save);
  cancel.addEventListener('click', () => dialog.close());
  picard.addEventListener('click', hand_to_picard);

  // The dialog shows at once; the fields fill when every song has been read.
  (async () => {
    const answers = [];
    for (const path of paths.slice(0, MAX_READS)) {
      try {
        answers.push(await tag_read(path));
      } catch (e) {
        if (!several) error.textContent = String(e);
      }
      if (!dialog.is_open()) return;
    }
    const merged = merge_tag_answers(answers);
    state.read = {};
    for (const [key] of TAG_FIELDS) {
      inputs[key].value = merged[key].value;
      inputs[key].placeholder = merged[key].placeholder;
      state.read[key] = merged[key].value;
    }
    state.title_as_read = merged.title.value;
    // A picture chosen or pasted while reading stays.
    if (state.art === 'keep') {
      const first = answers.find((a) => a?.art);
      if (first) cover.show_picture(first.art);
      else cover.show_text('no cover');
      cover.info.textContent = first?.art_info ?? '';
    }
    dialog.box.classList.add('tg-read');
    try {
      if ((await picard_found()) === false) {
        state.picard_missing = true;
        picard.textContent = 'LOCATE PICARD...';
        picard.title = "Picard wasn't found automatically - show where picard is";
        get_picard.hidden = false;
      }
    } catch {
      // The button keeps its first text.
    }
    Object.values(inputs).find((input) => !input.disabled)?.focus();
  })();
}
