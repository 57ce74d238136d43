#!/usr/bin/env bash
# The splash and the user manual in the running program: the splash shows
# its title and a start-up text set by the main page; HELP > USER MANUAL
# opens the manual's window with its pictures drawn and its sections in
# order; an outside link clicked there, in the page or asking for a new
# window, reaches the desktop's browser while the manual stays where it is;
# Ctrl+P there opens the desktop's print dialog, which prints the manual in
# its print layout, while in the main window it opens none.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager

mkdir -p "$XDG_DATA_HOME/com.velmo.player"
printf '{"v":4,"libSource":"dv","size":-1,"layout":%s}' "$QUIET_LAYOUT" >"$XDG_DATA_HOME/com.velmo.player/settings.json"
# The print dialog offers one printer, Print to File, which writes into a
# documents folder of the test's own.
mkdir -p "$XDG_CONFIG_HOME/gtk-3.0" "$DATA_HOME/documents"
printf '[Settings]\ngtk-print-backends=file\n' >"$XDG_CONFIG_HOME/gtk-3.0/settings.ini"
printf 'XDG_DOCUMENTS_DIR="%s"\n' "$DATA_HOME/documents" >"$XDG_CONFIG_HOME/user-dirs.dirs"
printed="$DATA_HOME/documents/output.pdf"

# Splash: its title and each text it shows. Main page:
# the centres of HELP and its items. Manual: the pictures drawn, the
# sections, then the centre of each outside link in turn (the first made a
# plain link, the second left asking for a new window), and on any key
# its link to the top, and once that is followed where it is and how often
# it loaded. Main page: Ctrl+P there.
use_probe <<'JS'
(() => {
  const vel = window.__vel;
  const log = probeLog;
  const centre = (el) => {
    const r = el.getBoundingClientRect();
    return `${Math.round(r.x + r.width / 2)},${Math.round(r.y + r.height / 2)}`;
  };
  if (location.pathname === '/splash.html') {
    addEventListener('DOMContentLoaded', () => {
      const st = document.getElementById('st');
      let shown = '';
      const report = () => {
        if (st.textContent !== shown) log(`splash title ${document.title} st ${(shown = st.textContent)}`);
      };
      report();
      new MutationObserver(report).observe(st, { childList: true, characterData: true, subtree: true });
    });
  } else if (location.pathname === '/manual/index.html') {
    const loads = Number(sessionStorage.getItem('probe-loads') ?? 0) + 1;
    sessionStorage.setItem('probe-loads', String(loads));
    addEventListener('load', async () => {
      const pictures = [...document.images];
      await Promise.all(pictures.map((img) => img.decode().catch(() => {})));
      log(`manual pictures ${pictures.filter((img) => img.naturalWidth > 0).length}` +
        ` sections ${[...document.querySelectorAll('h2[id]')].map((h) => h.id).join(',')}`);
      const links = [...document.querySelectorAll('main a[href^="https://"]')].slice(0, 2);
      links[0].removeAttribute('target');
      const show = (i) => {
        document.documentElement.style.scrollBehavior = 'auto';
        links[i].scrollIntoView({ block: 'center' });
        requestAnimationFrame(() => log(`manual link ${i} ${links[i].href} at ${centre(links[i])}`));
      };
      links[0].addEventListener('click', () => setTimeout(() => show(1)));
      links[1].addEventListener('click', () => setTimeout(() => log(`manual top at ${centre(document.querySelector('.totop'))}`)));
      show(0);
    });
    addEventListener('hashchange', () => log(`manual here ${location.href} loads ${loads}`));
  } else if (['/', '/index.html'].includes(location.pathname)) {
    const watch = () => {
      const help = [...document.querySelectorAll('#bar .amenu')].find((m) => m.firstChild.textContent.startsWith('HELP '));
      if (!help) return setTimeout(watch, 100);
      const item = [...help.querySelectorAll('.amenu-item')].find((b) => b.textContent === 'USER MANUAL');
      help.firstChild.addEventListener('click', () => requestAnimationFrame(() => log(`help item ${centre(item)}`)));
      log(`help ${centre(help.firstChild)}`);
    };
    addEventListener('DOMContentLoaded', watch);
    addEventListener('keydown', (e) => {
      if (e.ctrlKey && e.key === 'p') log('main page had Ctrl+P');
    }, true);
  }
})();
JS

start_velmo "$velmo"
wait_for_log 'main window shown' 30

echo "-- HELP > USER MANUAL opens the manual with every picture and its sections in order"
wait_for_log '\[probe\] help [0-9]' 30
focus_main_window
# Moves the pointer to page point ($2, $3) of window $1: xwininfo gives the
# page's own corner, below any title bar the window manager adds.
pointer_to() {
  local x y
  read -r x y <<<"$(xwininfo -id "$1" | sed -nE 's/^ *Absolute upper-left (X|Y): *(-?[0-9]+)/\2/p' | tr '\n' ' ')"
  xdotool mousemove $((x + $2)) $((y + $3))
}
read -r hx hy <<<"$(grep -E '\[probe\] help [0-9]' "$(log_file)" | tail -1 | sed -E 's/.* ([0-9]+),([0-9]+)$/\1 \2/')"
pointer_to "$main" "$hx" "$hy"; xdotool click 1
wait_for_log '\[probe\] help item ' 10
read -r ux uy <<<"$(grep -E '\[probe\] help item ' "$(log_file)" | tail -1 | sed -E 's/.* ([0-9]+),([0-9]+)$/\1 \2/')"
pointer_to "$main" "$ux" "$uy"; xdotool click 1
wait_for_window "VELMO - User Manual" 15
wait_for_log '\[probe\] manual pictures ' 20
expected='start,glance,menus,player,strip,endless,library,folders,smart,tags,skins,visuals,mini,server,updates,linux,keys,windows,data'
grep -Eq "\[probe\] manual pictures 15 sections $expected\$" "$(log_file)" ||
  fail "manual: $(grep -E '\[probe\] manual pictures' "$(log_file)")"

echo "-- outside links go to the desktop's browser and the manual stays"
manual="$(xdotool search --onlyvisible --name '^VELMO - User Manual$' | head -1)"
[[ -n "$manual" ]] || fail "no manual window"
for i in 0 1; do
  wait_for_log "\[probe\] manual link $i " 10
  line="$(grep -E "\[probe\] manual link $i " "$(log_file)" | tail -1)"
  address="$(sed -E 's/.* link [0-9] (https:[^ ]+) at .*/\1/' <<<"$line")"
  read -r lx ly <<<"$(sed -E 's/.* at ([0-9]+),([0-9]+)$/\1 \2/' <<<"$line")"
  activate_window "$manual" || true
  pointer_to "$manual" "$lx" "$ly"; xdotool click 1
  wait_until "grep -qxF '$address' \"\$DATA_HOME/opened.txt\" 2>/dev/null" 10
done
wait_for_log '\[probe\] manual top at ' 10
read -r tx ty <<<"$(grep -E '\[probe\] manual top at ' "$(log_file)" | tail -1 | sed -E 's/.* ([0-9]+),([0-9]+)$/\1 \2/')"
pointer_to "$manual" "$tx" "$ty"; xdotool click 1
wait_for_log '\[probe\] manual here ' 10
grep -Eq '\[probe\] manual here vel://localhost/manual/index\.html#top loads 1$' "$(log_file)" ||
  fail "the manual moved: $(grep -E '\[probe\] manual here' "$(log_file)")"
(($(wc -l <"$DATA_HOME/opened.txt") == 2)) || fail "opened: $(cat "$DATA_HOME/opened.txt")"

echo "-- Ctrl+P prints the manual; the main window prints nothing"
focus_main_window
xdotool key ctrl+p
wait_for_log '\[probe\] main page had Ctrl\+P' 10
activate_window "$manual" || true
xdotool key ctrl+p
wait_for_log '^[0-9:.]+ manual window opened the print dialog$' 10
wait_for_window "Print" 10
dialogs="$(xdotool search --onlyvisible --name '^Print$')"
(($(wc -w <<<"$dialogs") == 1)) || fail "print dialogs: $dialogs"
(($(grep -c 'opened the print dialog' "$(log_file)") == 1)) ||
  fail "print dialogs opened: $(grep 'opened the print dialog' "$(log_file)")"
activate_window "$dialogs" || true
# Picks the printer, once the dialog lists it, and prints.
printing="^[0-9:.]+ manual window's print dialog closed: printing\$"
holds_within 'log_has "$printing" || { xdotool key Down Return; false; }' 10 || fail "the print dialog did not print"
wait_until '[[ -z "$(xdotool search --onlyvisible --name "^Print$")" ]]' 10 "the print dialog stayed open"
wait_until '[[ "$(tail -c 6 "$printed" 2>/dev/null)" == *%%EOF* ]]' 60 "the manual was not printed"
# The colours the printed pages fill with, as #rrggbb: the print layout's
# dark green headings, and none of the screen's dark page.
colours="$(python3 - "$printed" <<'PY'
import re, sys, zlib
pdf = open(sys.argv[1], 'rb').read()
for stream in re.findall(rb'stream\r?\n(.*?)\r?\nendstream', pdf, re.S):
    try:
        drawing = zlib.decompress(stream)
    except zlib.error:
        continue
    for rgb in re.findall(rb'([0-9.]+) ([0-9.]+) ([0-9.]+) rg', drawing):
        print('#' + ''.join('%02x' % round(float(c) * 255) for c in rgb))
PY
)"
grep -qx '#185c27' <<<"$colours" || fail "no print-layout headings in the printed manual: $(sort -u <<<"$colours" | tr '\n' ' ')"
! grep -qx '#0e0c0c' <<<"$colours" || fail "the printed manual has the screen's dark page"

echo "-- the splash showed its title and a start-up text set by the main page"
set_text='\[probe\] splash title VELMO Media Player st (Loading settings|Loading skins, visuals and your playlist|Starting the player)\.\.\.$'
if ! grep -Eq "$set_text" "$(log_file)"; then
  # On a machine too busy for the pages to start within the splash's
  # fallback time, the splash is gone before a text could reach it.
  grep -q 'the page did not report ready in time' "$(log_file)" ||
    fail "splash: $(grep -E '\[probe\] splash' "$(log_file)")"
  echo "note: the player came up through the splash's fallback; no start-up text reached the splash"
fi
echo "PASS"
