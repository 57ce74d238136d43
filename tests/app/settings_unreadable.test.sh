#!/usr/bin/env bash
# A settings file the program cannot read (its end cut off) is kept aside
# under a name of its own before anything saves over it, and the page says
# so and where it is; the first save writes a new settings.json beside it.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager

data="$XDG_DATA_HOME/com.velmo.player"
mkdir -p "$data"
node -e 'process.stdout.write(JSON.stringify({
  v: 4, libSource: "dv", skin: "vel:ember", layout: JSON.parse(process.env.QUIET_LAYOUT),
  playlist: [{ p: "/music/a.mp3" }, { p: "/music/b.mp3" }],
}).slice(0, -30))' >"$DATA_HOME/cut.json"
cp "$DATA_HOME/cut.json" "$data/settings.json"

use_probe <<'JS'
(() => {
  if (!probeOnMainPage) return;
  const check = () => {
    const notice = document.getElementById('vel-notice');
    if (!notice?.classList.contains('on') || !notice.textContent.includes('settings')) return setTimeout(check, 100);
    probeLog(`notice ${notice.className} | ${notice.textContent}`);
    // The user's first change: the volume up a step.
    document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowUp', keyCode: 38, bubbles: true }));
  };
  addEventListener('load', check);
})();
JS

start_velmo "$velmo"
wait_for_log 'main window shown' 30
aside="$data/settings.json.unreadable-$(date -u +%F)"
# The date is the one of the start: a test running over midnight looks at
# the day before too.
[[ -e "$aside" ]] || aside="$data/settings.json.unreadable-$(date -u -d yesterday +%F)"
[[ -e "$aside" ]] || fail "the unreadable settings were not kept aside: $(ls "$data")"
cmp -s "$aside" "$DATA_HOME/cut.json" || fail "the file kept aside is not the unreadable one"
wait_for_log "\[probe\] notice on err \| Your settings could not be read, so VELMO started with its defaults\. The unreadable file is kept as $(regex_quote "$aside")$" 30

# The first change is saved in settings the next start can read, beside the
# file kept aside.
wait_until '[[ -s "$data/settings.json" ]]' 30 "nothing saved the settings"
node -e 'const s = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8")); if (s.v !== 4) process.exit(1)' \
  "$data/settings.json" || fail "the new settings.json cannot be read"
cmp -s "$aside" "$DATA_HOME/cut.json" || fail "the file kept aside changed"
close_main_window
wait_for_exit 30
[[ "$(ls "$data" | grep -c '^settings\.json')" == 2 ]] || fail "settings files left: $(ls "$data")"
echo PASS
