#!/usr/bin/env bash
# The web view's own right-click menu (Back, Forward, Stop, Reload) never
# shows: a right-click on the top bar's status line, where the page has no
# menu of its own, opens nothing, while a right-click in a text field opens
# the editing menu, whose Cut works.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager

mkdir -p "$XDG_DATA_HOME/com.velmo.player"
printf '{"v":4,"libOpen":false,"layout":%s}' "$QUIET_LAYOUT" >"$XDG_DATA_HOME/com.velmo.player/settings.json"

# Logs each right-click once the page is done with it ("contextmenu ID
# handled=..."), every change of the probe's text field ("field TEXT"), and
# the page points to click: the status line and the field.
use_probe <<'JS'
(() => {
  if (!probeOnMainPage) return;
  const log = probeLog;
  addEventListener('contextmenu', (e) => {
    setTimeout(() => log(`contextmenu ${e.target.id || e.target.tagName} handled=${e.defaultPrevented}`));
  });
  const centre = (r) => `${Math.round(r.x + r.width / 2)},${Math.round(r.y + r.height / 2)}`;
  // The player settles its layout after start: the points are logged again
  // whenever they change.
  let last = '';
  const watch = () => {
    const st = document.querySelector('#bar .st');
    if (st && document.getElementById('webamp')) {
      let field = document.getElementById('probe-field');
      if (!field) {
        field = document.createElement('input');
        field.id = 'probe-field';
        field.value = 'hello';
        Object.assign(field.style, { position: 'fixed', left: '300px', top: '300px', width: '200px', zIndex: '2147483647' });
        field.addEventListener('input', () => log(`field "${field.value}"`));
        document.body.append(field);
      }
      const r = st.getBoundingClientRect();
      const points = `st ${Math.round(r.x + 20)},${Math.round(r.y + r.height / 2)}` +
        ` field ${centre(field.getBoundingClientRect())}`;
      if (points !== last) log(`points ${points}`);
      last = points;
    }
    setTimeout(watch, 500);
  };
  addEventListener('DOMContentLoaded', watch);
})();
JS

start_velmo "$velmo"
wait_for_log 'main window shown' 30
wait_for_log '\[main\] phase app_ready' 60
wait_for_log '\[probe\] points st [0-9]+,[0-9]+ field ' 30
focus_main_window

point() { grep -E '\[probe\] points ' "$(log_file)" | tail -1 | sed -E "s/.* $1 ([0-9]+),([0-9]+).*/\1 \2/"; }
# Clicks button $3 at page point ($1, $2) of the main window.
click_at() {
  eval "$(xdotool getwindowgeometry --shell "$main")"
  xdotool mousemove $((X + $1)) $((Y + $2)) click "$3"
}
# The windows on the display; a menu that opens brings one of its own.
mapped_windows() { xwininfo -root -tree | grep -cE '^ +0x[0-9a-f]+ .* [0-9]+x[0-9]+\+' || true; }
# The number of right-clicks the page has seen through.
seen() { grep -cE '\[probe\] contextmenu ' "$(log_file)" || true; }

before="$(mapped_windows)"
read -r px py <<<"$(point st)"
click_at "$px" "$py" 3
wait_until '(( $(seen) > 0 ))' 10 "the page never saw the right-click on the status line"
grep -qE '\[probe\] contextmenu .* handled=false' "$(log_file)" ||
  fail "the page has a menu of its own on the status line"

# A menu left open by that click would take the next click for itself, so the
# field's menu opening shows that none was.
read -r fx fy <<<"$(point field)"
click_at "$fx" "$fy" 1
xdotool key ctrl+a
click_at "$fx" "$fy" 3
wait_until '(( $(mapped_windows) > before ))' 10 "no menu opened in the text field"
# Its first item cuts the selected text. On a busy machine the menu may take
# the keyboard, or the field the focus, a moment late: a try that cut nothing
# closes the menu and selects and opens it again.
cut_with_menu() {
  xdotool key Down Return
  holds_within 'log_has "\[probe\] field \"\""' 2 && return 0
  xdotool key Escape
  click_at "$fx" "$fy" 1
  xdotool key ctrl+a
  click_at "$fx" "$fy" 3
  holds_within '(( $(mapped_windows) > before ))' 5
  return 1
}
wait_until cut_with_menu 30 "the text field's menu never cut its text"
echo "PASS"
