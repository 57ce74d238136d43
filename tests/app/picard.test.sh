#!/usr/bin/env bash
# Picard from the running program, with a recording script standing in for
# it. The script is listed by a desktop entry of the user's, its path quoted
# in Exec, as the desktop reads it; on a machine where a Picard sits in one
# of the fixed places (which come first) the player's own picard_path.txt
# names the script instead, so an installed Picard never starts.
# picard_found answers true; picard_open with two songs and a missing path
# answers 2, the script gets the two songs as its arguments, and the change
# file gains a "W" line for each of the three paths.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

make_audio="$(realpath "$(dirname "$0")/../fixtures/make-audio")"
songs="$DATA_HOME/songs with space"
mkdir -p "$songs"
"$make_audio" "$songs/one.mp3" 1 title=One
"$make_audio" "$songs/two & more.ogg" 1 title=Two
missing="$songs/missing.mp3"

data="$XDG_DATA_HOME/com.velmo.player"
mkdir -p "$data"
recorded="$DATA_HOME/picard-args.txt"
stand_in="$DATA_HOME/fake picard"
cat >"$stand_in" <<SH
#!/bin/sh
printf '%s\n' "\$@" >"$recorded.part" && mv "$recorded.part" "$recorded"
SH
chmod +x "$stand_in"
installed=""
for place in /var/lib/flatpak/exports/bin/org.musicbrainz.Picard /snap/bin/picard; do
  [[ -e "$place" ]] && installed="$place"
done
installed="${installed:-$(command -v picard || true)}"
if [[ -n "$installed" ]]; then
  echo "a Picard is installed at $installed: the script is named by picard_path.txt instead"
  printf '%s\r\n' "$stand_in" >"$data/picard_path.txt"
else
  printf '[Desktop Entry]\nType=Application\nName=Picard stand-in\nExec="%s" %%F\nNoDisplay=true\n' "$stand_in" \
    >"$XDG_DATA_HOME/applications/test-picard.desktop"
fi

paths_json="$(node -e 'console.log(JSON.stringify(process.argv.slice(1)))' "$songs/one.mp3" "$missing" "$songs/two & more.ogg")"
use_probe "const picardPaths = ${paths_json};" <<'JS'
(() => {
  if (!['/', '/index.html'].includes(location.pathname)) return;
  const vel = window.__vel;
  const log = probeLog;
  const outcome = probeOutcome;
  (async () => {
    await log(`picard_found ${await outcome(vel.invoke('picard_found', {}))}`);
    await log(`picard_open ${await outcome(vel.invoke('picard_open', { paths: picardPaths }))}`);
  })();
})();
JS
start_velmo "$velmo"
wait_for_log '\[probe\] picard_found ok true' 30
wait_for_log '\[probe\] picard_open ok 2' 30

expected="$(printf '%s\n' "$songs/one.mp3" "$songs/two & more.ogg")"
holds_within '[[ "$(cat "$recorded" 2>/dev/null)" == "$expected" ]]' 10 ||
  { echo "FAIL: Picard's arguments:"; cat "$recorded"; exit 1; }
expected_lines="$(printf 'W\t%s\n' "$songs/one.mp3" "$missing" "$songs/two & more.ogg")"
[[ "$(cat "$data/dv_sync.txt")" == "$expected_lines" ]] || { echo "FAIL: change file:"; cat "$data/dv_sync.txt"; exit 1; }
echo "PASS"
