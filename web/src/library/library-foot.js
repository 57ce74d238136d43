// The library foot row's own controls for what the player adds: the Random
// button with its count menu (hold or right-click), "Like this" and the
// skip-time chooser.

import { element } from '../dialogs/dialogs.js';
import { draw_select } from '../top-bar/drawn-select.js';
import { RANDOM_COUNTS } from './library-picks.js';

const HOLD_MS = 450;
const MENU_GAP_PX = 3;
const DIE_FACES = new Map([[10, '⚁'], [20, '⚃'], [50, '⚅']]);
const SKIP_HOURS = [0, 2, 4, 8, 12, 24, 48, 168];

const skip_text = (h) => (h === 0 ? 'any song' : h === 168 ? 'skip last week' : `skip last ${h}h`);

function foot_button(text, title) {
  const b = element('button', 'lb-btn', text);
  b.type = 'button';
  b.title = title;
  return b;
}

// `lib` gives rnd_n, set_rnd_n(n), random_n(n), like_path(path) and host.
export function foot_controls(lib) {
  const random = foot_button('', 'Add random songs from what the library is showing (the list on the left, the search) '
    + 'to the end of the playlist. Click and hold (or right-click) to pick 10, 20 or 50.');
  random.classList.add('lb-random');
  const show_count = () => { random.textContent = `Random ${lib.rnd_n} ${DIE_FACES.get(lib.rnd_n)}`; };
  show_count();

  let menu = null;
  let hold = null;
  const close_menu = () => {
    menu?.remove();
    menu = null;
    removeEventListener('mousedown', outside, true);
  };
  function outside(e) {
    if (!menu?.contains(e.target) && !random.contains(e.target)) close_menu();
  }
  const open_menu = () => {
    clearTimeout(hold);
    hold = null;
    close_menu();
    menu = element('div', 'lb-rnd-menu');
    for (const n of RANDOM_COUNTS) {
      const choice = element('button', n === lib.rnd_n ? 'on' : '', String(n));
      choice.type = 'button';
      choice.addEventListener('mouseup', () => {
        lib.set_rnd_n(n);
        show_count();
        close_menu();
        lib.random_n(n);
      });
      menu.append(choice);
    }
    menu.addEventListener('mouseleave', close_menu);
    menu.addEventListener('contextmenu', (e) => e.preventDefault());
    // The player does not see presses inside the menu.
    menu.addEventListener('mousedown', (e) => e.stopPropagation());
    document.body.append(menu);
    const box = random.getBoundingClientRect();
    menu.style.left = `${box.left}px`;
    menu.style.top = `${box.top - MENU_GAP_PX - menu.offsetHeight}px`;
    addEventListener('mousedown', outside, true);
  };
  random.addEventListener('mousedown', (e) => {
    if (e.button !== 0) return;
    clearTimeout(hold);
    hold = setTimeout(open_menu, HOLD_MS);
  });
  random.addEventListener('mouseup', (e) => {
    if (e.button !== 0 || hold === null) return;
    clearTimeout(hold);
    hold = null;
    lib.random_n(lib.rnd_n);
  });
  random.addEventListener('mouseleave', () => {
    clearTimeout(hold);
    hold = null;
  });
  random.addEventListener('contextmenu', (e) => {
    e.preventDefault();
    open_menu();
  });

  const like = foot_button('Like this', 'More like this: songs from your library that fit the song that is playing - '
    + 'same kind of music, close in tempo and key, same era - added to the end of the playlist (as many as Random adds). '
    + 'Right-click any song for the same.');
  like.addEventListener('click', () => {
    const path = lib.host.now_playing();
    if (path) lib.like_path(path);
    else lib.host.status('Play a song first - Like this finds songs that fit the one that is playing (or right-click a song)');
  });

  const skip = element('select', 'lb-skip');
  skip.title = 'Leave out songs played in the last...';
  for (const h of SKIP_HOURS) {
    const option = element('option', '', skip_text(h));
    option.value = String(h);
    skip.append(option);
  }
  skip.value = String(lib.host.rnd_hours());
  skip.addEventListener('change', () => lib.host.set_rnd_hours(Number(skip.value)));
  draw_select(skip);

  return [random, like, skip];
}
