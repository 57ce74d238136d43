// The player's own menus (its right-click menu over the windows, the
// options menu of its O button) close when the player sees a click
// elsewhere. The page's handlers keep some clicks from it, so the page
// closes them as well: on Escape, and when one of its own menus opens. The
// patched player (patches/webamp.mjs) reports each menu as it opens, with
// the function that closes it, and again as it closes.

const open_menus = new Set();

export function player_menu_opened(close) {
  open_menus.add(close);
}

export function player_menu_closed(close) {
  open_menus.delete(close);
}

// Answers whether a menu was open.
export function close_player_menus() {
  const had = open_menus.size > 0;
  for (const close of [...open_menus]) close();
  return had;
}

// Escape closes the player's open menus and goes no further.
export function install_player_menu_escape() {
  addEventListener('keydown', (e) => {
    if (e.key !== 'Escape' || !close_player_menus()) return;
    e.preventDefault();
    e.stopPropagation();
  }, true);
}
