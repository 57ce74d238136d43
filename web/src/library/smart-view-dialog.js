// SMART VIEW: the dialog that names and fills in a saved filter over the
// library, in the browser's modal layer. It works on a copy of the view, so
// nothing changes until "Save" or "Delete". Genre labels and every field
// text enter the page as text.

import { element } from '../dialogs/dialogs.js';
import { draw_select } from '../top-bar/drawn-select.js';
import { SMART_ORDERS, smart_record, ticked_at_opening, ticked_summary } from './smart-views.js';

function text_box(value, { placeholder = '', number = false } = {}) {
  const box = element('input', number ? 'sv-num' : 'sv-text');
  box.type = 'text';
  box.value = value == null ? '' : String(value);
  if (placeholder) box.placeholder = placeholder;
  return box;
}

function dialog_button(text, title) {
  const b = element('button', 'sv-btn', text);
  b.type = 'button';
  if (title) b.title = title;
  return b;
}

function line(...parts) {
  const row = element('div', 'sv-row');
  row.append(...parts);
  return row;
}

// The genre list with its filter, "Tick shown", "Clear" and summary; ticks
// are kept in the order they were made.
function genre_chooser(genres, ticked) {
  const filter = text_box('', { placeholder: 'type to narrow the list, e.g. metal' });
  filter.classList.add('sv-filter');
  const tick_shown = dialog_button('Tick shown', 'Tick every genre shown');
  const clear = dialog_button('Clear', 'Untick all genres');
  const list = element('div', 'sv-genres');
  const none = element('div', 'sv-none', 'No genre matches.');
  const summary = element('div', 'sv-summary');
  const boxes = new Map();

  const show_summary = () => { summary.textContent = ticked_summary(ticked, genres); };
  const set = (genre, on) => {
    const at = ticked.indexOf(genre);
    if (on && at < 0) ticked.push(genre);
    if (!on && at >= 0) ticked.splice(at, 1);
    boxes.get(genre).box.checked = on;
  };
  for (const g of genres) {
    const label = element('label', 'sv-genre');
    const box = element('input');
    box.type = 'checkbox';
    box.checked = ticked.includes(g.genre);
    box.addEventListener('change', () => {
      set(g.genre, box.checked);
      show_summary();
    });
    label.append(box, ` ${g.label}`, element('span', 'sv-count', ` ${g.count}`));
    boxes.set(g.genre, { label, box });
    list.append(label);
  }
  list.append(none);
  const shown = () => genres.filter((g) => !boxes.get(g.genre).label.hidden);
  const apply_filter = () => {
    const text = filter.value.trim().toLowerCase();
    for (const g of genres) boxes.get(g.genre).label.hidden = !g.genre.includes(text);
    none.hidden = shown().length > 0;
  };
  filter.addEventListener('input', apply_filter);
  tick_shown.addEventListener('click', () => {
    for (const g of shown()) set(g.genre, true);
    show_summary();
  });
  clear.addEventListener('click', () => {
    for (const g of [...ticked]) if (boxes.has(g)) set(g, false);
    ticked.length = 0;
    show_summary();
  });
  apply_filter();
  show_summary();
  return [line(filter, tick_shown, clear), list, summary];
}

// Opens the dialog on `modal` for `view` (null: a new one). `genres` is
// the listing's genre list; `save(record)` and `remove(id)` store the change.
export function open_smart_dialog(modal, view, genres, { save, remove }) {
  const is_new = !view;
  const copy = structuredClone(view ?? { id: Date.now().toString(36), name: 'New smart view', order: 'random' });
  const ticked = ticked_at_opening(copy, genres);

  const box = element('div', 'sv-dlg');
  box.addEventListener('keydown', (e) => e.stopPropagation());
  box.addEventListener('keyup', (e) => e.stopPropagation());
  const fields = {
    name: text_box(copy.name),
    artist: text_box(copy.artist),
    text: text_box(copy.text, { placeholder: 'artist / title / album' }),
    folder: text_box(copy.folder, { placeholder: '00 Compelations' }),
    bpmMin: text_box(copy.bpmMin, { number: true }),
    bpmMax: text_box(copy.bpmMax, { number: true }),
    addedDays: text_box(copy.addedDays, { number: true }),
    notPlayedDays: text_box(copy.notPlayedDays, { number: true }),
    limit: text_box(copy.limit, { number: true }),
  };
  for (const [key, input] of Object.entries(fields)) input.dataset.field = key;
  const order = element('select', 'sv-order');
  for (const o of SMART_ORDERS) {
    const option = element('option', '', o);
    option.value = o;
    order.append(option);
  }
  order.value = SMART_ORDERS.includes(copy.order) ? copy.order : 'random';
  draw_select(order);

  const caption = (text) => element('span', 'sv-caption', text);
  const close = () => {
    modal.replaceChildren();
    modal.hidden = true;
  };
  const save_button = dialog_button('Save');
  save_button.addEventListener('click', () => {
    const texts = Object.fromEntries(Object.entries(fields).map(([key, input]) => [key, input.value]));
    const record = smart_record(copy.id, { ...texts, order: order.value }, ticked);
    close();
    save(record);
  });
  const cancel = dialog_button('Cancel');
  cancel.addEventListener('click', close);
  const buttons = element('div', 'sv-buttons');
  buttons.append(save_button, cancel);
  if (!is_new) {
    const del = dialog_button('Delete');
    del.classList.add('sv-danger');
    del.addEventListener('click', () => {
      close();
      remove(copy.id);
    });
    buttons.append(del);
  }

  box.append(
    element('div', 'sv-title', 'SMART VIEW'),
    line(caption('Name'), fields.name),
    element('div', 'sv-caption sv-head', 'Genres'),
    ...genre_chooser(genres, ticked),
    line(caption('Artist contains'), fields.artist),
    line(caption('Any words'), fields.text),
    line(caption('Folder contains'), fields.folder),
    line(caption('BPM from'), fields.bpmMin, caption('to'), fields.bpmMax),
    line(caption('Added in the last'), fields.addedDays, caption('days')),
    line(caption('Not played in'), fields.notPlayedDays, caption('days')),
    line(caption('At most'), fields.limit, caption('tracks')),
    line(caption('Order'), order),
    element('div', 'sv-hint', 'Leave a box empty to ignore it. Every filled box must match.'),
    buttons,
  );
  modal.replaceChildren(box);
  modal.hidden = false;
  fields.name.focus();
  return box;
}
