#!/usr/bin/env bash
# The library watcher through the program. A DJ library.db made by SQL names
# a "root" music folder with a subfolder; a probe logs `lib_watch` every
# 500 ms. The first answer is 0, the database's size-and-time stamp and "-"
# for its missing write-ahead log; once a file is made in the subfolder after
# the watcher's first walk, the answer starts with 1 within 5 s, and the page
# hears "vel-lib-watch".
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

dj_db="$DATA_HOME/com.dravik.dj/library.db"
music="$DATA_HOME/dj music"
mkdir -p "$DATA_HOME/com.dravik.dj" "$music/House"
sqlite3 "$dj_db" <<SQL
CREATE TABLE settings (k TEXT, v TEXT);
INSERT INTO settings VALUES ('root', '$music');
SQL
stamp="$(node -e 'const s = require("fs").statSync(process.argv[1], { bigint: true });
console.log(`${s.size}.${s.mtimeNs / 1000000n}`)' "$dj_db")"

use_probe <<'JS'
(() => {
  if (location.pathname !== '/' && location.pathname !== '/index.html') return;
  const vel = window.__vel;
  const poll = async () => {
    const text = await vel.invoke('lib_watch', {});
    await probeLogAs('main')(`lib_watch ${text}`);
    setTimeout(poll, 500);
  };
  vel.listen('vel-lib-watch', () => probeLogAs('main')('heard vel-lib-watch'));
  poll();
})();
JS
start_velmo "$velmo"
wait_for_log '\[probe:main\] lib_watch ' 40
first="$(grep -m1 -o '\[probe:main\] lib_watch .*' "$(log_file)")"
[[ "$first" == "[probe:main] lib_watch 0|$stamp|-" ]] || { echo "FAIL: first answer '$first', expected 0|$stamp|-"; exit 1; }

# Nothing outside tells when the first walk (2 s after setup) has run: a file
# made before it is only recorded. So a new file goes into the subfolder at
# each answer until one counts; the first walk is due 2 s in, the count at
# most 5 s after that.
answers() { grep -c '\[probe:main\] lib_watch ' "$(log_file)" || true; }
n=0 seen=-1
change_counted() {
  grep -q '\[probe:main\] lib_watch [1-9]' "$(log_file)" && return 0
  if (($(answers) > seen)); then
    seen="$(answers)"
    : >"$music/House/new $n.mp3"
    n=$((n + 1))
  fi
  return 1
}
wait_until change_counted 7 "no change counted"
counted="$(grep -m1 -o '\[probe:main\] lib_watch [1-9].*' "$(log_file)")"
[[ "$counted" == "[probe:main] lib_watch 1|$stamp|-" ]] || { echo "FAIL: first change '$counted'"; exit 1; }
# The pages are told of the change, so the main page need not ask at rest.
wait_for_log '\[probe:main\] heard vel-lib-watch' 5
echo "PASS"
