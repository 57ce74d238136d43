// The top bar's selects open a list the page draws in the skin's colours in
// place of the system's light list. The <select> element stays what callers
// use: its options, its value and its change event are untouched, so code
// that fills a select, reads it or sets it and sends a change event works as
// before. The drawn list only reads the options when it opens and chooses by
// setting the value and sending the same events the system's list sends.

const TYPE_AHEAD_MS = 1000;
const EDGE_PX = 4;

// The index a key moves to from `at` among `count` options; null for a key
// that does not move.
export function step_index(key, at, count) {
  if (!count) return null;
  switch (key) {
    case 'ArrowUp': return Math.max(0, at - 1);
    case 'ArrowDown': return Math.min(count - 1, at + 1);
    case 'Home': case 'PageUp': return 0;
    case 'End': case 'PageDown': return count - 1;
    default: return null;
  }
}

// Type-ahead: the first label that begins with `typed` (any case), looked
// for from `at` on and round; a run of one repeated letter steps through the
// labels that begin with it. -1 when none does.
export function typed_index(labels, typed, at) {
  const text = typed.toLowerCase();
  if (!text) return -1;
  const repeated = [...text].every((c) => c === text[0]);
  const wanted = repeated ? text[0] : text;
  const from = repeated ? at + 1 : Math.max(at, 0);
  for (let i = 0; i < labels.length; i++) {
    const n = (from + i) % labels.length;
    if (labels[n].toLowerCase().startsWith(wanted)) return n;
  }
  return -1;
}

function usable(select) {
  return [...select.options].map((o, i) => ({ o, i })).filter(({ o }) => !o.disabled);
}

// Sets the select to option `index` and, when that changes its value,
// sends input and change as the system's list does.
function choose(select, index) {
  if (index < 0 || index === select.selectedIndex) return;
  select.selectedIndex = index;
  select.dispatchEvent(new Event('input', { bubbles: true }));
  select.dispatchEvent(new Event('change', { bubbles: true }));
}

// One step along the usable options from the shown one, for the keys and
// the wheel of a closed select.
function step_value(select, key) {
  const options = usable(select);
  const at = options.findIndex(({ i }) => i === select.selectedIndex);
  const next = step_index(key, at, options.length);
  if (next !== null) choose(select, options[next].i);
}

let open_list = null;

export function close_drawn_list() {
  open_list?.close();
}

function place_list(list, select) {
  const box = select.getBoundingClientRect();
  list.style.minWidth = `${box.width}px`;
  const h = list.offsetHeight;
  const below = innerHeight - box.bottom - EDGE_PX;
  const top = h <= below || box.top < below ? box.bottom : box.top - h;
  list.style.left = `${Math.max(EDGE_PX, Math.min(box.left, innerWidth - list.offsetWidth - EDGE_PX))}px`;
  list.style.top = `${Math.max(EDGE_PX, top)}px`;
  list.style.maxHeight = `${Math.max(below, box.top - EDGE_PX)}px`;
}

function open(select) {
  close_drawn_list();
  const options = usable(select);
  if (!options.length) return;
  const list = document.createElement('div');
  list.className = 'vel-droplist';
  list.setAttribute('role', 'listbox');
  const rows = options.map(({ o, i }) => {
    const row = document.createElement('div');
    row.className = `opt${i === select.selectedIndex ? ' cur' : ''}`;
    row.setAttribute('role', 'option');
    row.textContent = o.textContent;
    row.dataset.i = String(i);
    return row;
  });
  list.append(...rows);

  let lit = -1;
  const light = (n) => {
    rows[lit]?.classList.remove('lit');
    lit = Math.max(0, Math.min(rows.length - 1, n));
    rows[lit].classList.add('lit');
    rows[lit].scrollIntoView({ block: 'nearest' });
  };

  // The list stands in the select's menu, so a press in it is a press in the menu.
  (select.closest('.amenu') ?? document.body).append(list);
  place_list(list, select);
  light(Math.max(0, options.findIndex(({ i }) => i === select.selectedIndex)));
  select.classList.add('listing');

  list.addEventListener('mousedown', (e) => e.preventDefault());
  list.addEventListener('mousemove', (e) => {
    const row = e.target instanceof Element ? e.target.closest('.opt') : null;
    if (row) light(rows.indexOf(row));
  });
  list.addEventListener('click', (e) => {
    const row = e.target instanceof Element ? e.target.closest('.opt') : null;
    if (!row) return;
    close();
    choose(select, Number(row.dataset.i));
  });
  const outside = (e) => {
    if (!list.contains(e.target) && e.target !== select) close();
  };
  addEventListener('pointerdown', outside, true);
  addEventListener('resize', close);
  select.addEventListener('blur', close);

  function close() {
    if (open_list?.list !== list) return;
    open_list = null;
    list.remove();
    select.classList.remove('listing');
    removeEventListener('pointerdown', outside, true);
    removeEventListener('resize', close);
    select.removeEventListener('blur', close);
  }
  open_list = {
    list,
    select,
    close,
    // Answers whether the key was the list's; Tab closes it and moves on.
    key(e) {
      const moved = step_index(e.key, lit, rows.length);
      if (moved !== null) {
        light(moved);
        return true;
      }
      if (e.key === 'Enter' || e.key === ' ') {
        close();
        choose(select, Number(rows[lit].dataset.i));
        return true;
      }
      if (e.key === 'Escape') {
        close();
        return true;
      }
      if (e.key === 'Tab') close();
      return false;
    },
    type(typed) {
      const n = typed_index(rows.map((r) => r.textContent), typed, lit);
      if (n >= 0) light(n);
    },
  };
}

const is_open = (select) => open_list?.select === select;

// Makes `select` open the drawn list: a press opens or closes it; Enter,
// Space or Alt+Down open it; on a closed select Up, Down, Home, End and
// typed letters change the value, as does the wheel over it.
export function draw_select(select) {
  let typed = '';
  let typed_at = 0;
  select.addEventListener('mousedown', (e) => {
    if (e.button !== 0) return;
    e.preventDefault();
    select.focus();
    if (is_open(select)) close_drawn_list();
    else open(select);
  });
  select.addEventListener('keydown', (e) => {
    if (e.ctrlKey || e.metaKey) return;
    const open_now = is_open(select);
    if (e.key.length === 1 && e.key !== ' ' && !e.altKey) {
      e.preventDefault();
      typed = e.timeStamp - typed_at > TYPE_AHEAD_MS ? e.key : typed + e.key;
      typed_at = e.timeStamp;
      if (open_now) open_list.type(typed);
      else {
        const labels = [...select.options].map((o) => (o.disabled ? '' : o.textContent));
        choose(select, typed_index(labels, typed, select.selectedIndex));
      }
      return;
    }
    if (open_now) {
      if (open_list.key(e)) e.preventDefault();
      return;
    }
    if (e.key === 'Enter' || e.key === ' ' || e.key === 'F4' || (e.altKey && e.key === 'ArrowDown')) {
      e.preventDefault();
      open(select);
    } else if (!e.altKey && step_index(e.key, 0, 1) !== null) {
      e.preventDefault();
      step_value(select, e.key);
    }
  });
  select.addEventListener('wheel', (e) => {
    if (is_open(select) || !e.deltaY) return;
    e.preventDefault();
    step_value(select, e.deltaY > 0 ? 'ArrowDown' : 'ArrowUp');
  }, { passive: false });
}
