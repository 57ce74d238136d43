// The page's own dialogs: one frame for all of them (a layer of class
// "te-wrap" over the page holding the dialog and its title bar) and the
// yes-or-no confirmation. Song, path and playlist names reach a dialog only
// as text nodes, never as HTML.

export function element(tag, class_name, text) {
  const el = document.createElement(tag);
  if (class_name) el.className = class_name;
  if (text !== undefined) el.textContent = text;
  return el;
}

export function dialog_button(text, { danger = false } = {}) {
  const button = element('button', danger ? 'te-btn te-danger' : 'te-btn', text);
  button.type = 'button';
  return button;
}

// Opens an empty dialog titled `title` over the page. A mouse-down on the
// layer outside the dialog (unless `background_closes` is false), Escape, and
// with `enter_closes` Enter close it (then `on_close` runs); keys typed
// inside never reach the player. Returns { box, body, buttons, close }.
export function open_dialog(title, {
  on_close = () => {}, class_name = '', wrap_class = '', background_closes = true, enter_closes = false,
} = {}) {
  const wrap = element('div', `te-wrap ${wrap_class}`.trim());
  const box = element('div', `te-dlg ${class_name}`.trim());
  const bar = element('div', 'te-title');
  bar.append(element('b', '', title));
  const body = element('div', 'te-body');
  const buttons = element('div', 'te-buttons');
  box.append(bar, body, buttons);
  wrap.append(box);

  let open = true;
  const close = () => {
    if (!open) return;
    open = false;
    wrap.remove();
    on_close();
  };
  wrap.addEventListener('mousedown', (e) => {
    if (e.target === wrap && background_closes) close();
  });
  for (const type of ['keydown', 'keyup', 'keypress']) {
    wrap.addEventListener(type, (e) => {
      e.stopPropagation();
      if (type === 'keydown' && (e.key === 'Escape' || (enter_closes && e.key === 'Enter'))) {
        e.preventDefault();
        close();
      }
    });
  }
  document.body.append(wrap);
  return { wrap, box, body, buttons, close, is_open: () => open };
}

// Turns a message into nodes: texts (a "\n" is a line break) and { bold }.
function message_nodes(parts) {
  const nodes = [];
  for (const part of parts) {
    if (typeof part === 'object' && part !== null) {
      nodes.push(element('b', '', part.bold));
      continue;
    }
    String(part).split('\n').forEach((line, i) => {
      if (i > 0) nodes.push(document.createElement('br'));
      if (line) nodes.push(document.createTextNode(line));
    });
  }
  return nodes;
}

// Asks a yes-or-no question: true only for the confirming button; "Cancel",
// the layer outside and Escape answer false. The focus starts on "Cancel".
export function confirm_dialog(title, message, button_text) {
  return new Promise((resolve) => {
    const dialog = open_dialog(title, { on_close: () => resolve(false), class_name: 'te-confirm' });
    const text = element('div', 'te-msg');
    text.append(...message_nodes(Array.isArray(message) ? message : [message]));
    dialog.body.append(text);
    const yes = dialog_button(button_text, { danger: true });
    const cancel = dialog_button('Cancel');
    yes.addEventListener('click', () => {
      resolve(true);
      dialog.close();
    });
    cancel.addEventListener('click', () => dialog.close());
    dialog.buttons.append(yes, cancel);
    cancel.focus();
  });
}
