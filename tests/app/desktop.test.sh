#!/usr/bin/env bash
# The desktop integration of the running program, all inside the test's own
# data folder and session bus: the desktop entry and service menus it
# registers (valid, reported with no failure, the status empty); the entry's
# enqueue command, run as a desktop runs it, hands a song to the running
# player; the media controls on the bus reach the page as "vel-tray"; a song
# goes to the Trash with its record and "D" line; the idle time is a number;
# `reveal` answers at once beside a file manager that never answers, and
# opens the folder of a song the file manager refuses to show.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
# GIO picks the Trash by the home folder's device and caches the data folder
# at first use: both are set before the program starts.
export HOME="$DATA_HOME/home"
mkdir -p "$HOME" "$DATA_HOME/music"
queued="$DATA_HOME/music/queued song.mp3"
doomed="$DATA_HOME/music/doomed \$song.mp3"
printf 'not really audio' >"$queued"
printf 'not really audio' >"$doomed"
held="$DATA_HOME/music/held/unanswered song.mp3"
refused="$DATA_HOME/music/refused/song.mp3"
mkdir -p "$(dirname "$held")" "$(dirname "$refused")"

# Folders the program opens are noted in folders.txt, as lib.sh notes https
# addresses.
folder_recorder="$DATA_HOME/record-folder"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s/folders.txt"\n' "$DATA_HOME" >"$folder_recorder"
chmod +x "$folder_recorder"
printf '[Desktop Entry]\nType=Application\nName=VELMO test folder recorder\nExec=%s %%u\nMimeType=inode/directory;\nNoDisplay=true\n' \
  "$folder_recorder" >"$XDG_DATA_HOME/applications/velmo-test-folder.desktop"
printf 'inode/directory=velmo-test-folder.desktop\n' >>"$XDG_CONFIG_HOME/mimeapps.list"
"$VELMO_FAKE_FILE_MANAGER" "$DATA_HOME/shown.txt" >"$DATA_HOME/file-manager.txt" 2>&1 &
file_manager_pid=$!
trap 'kill "$file_manager_pid" 2>/dev/null || true; kill_velmo; rm -rf "$DATA_HOME"' EXIT
wait_until '[[ "$(cat "$DATA_HOME/file-manager.txt")" == ready ]]' 10 "the file manager did not take its name"

json_text() { printf '%s' "$1" | python3 -c 'import json,sys; print(json.dumps(sys.stdin.read()))'; }
use_probe "const doomed = $(json_text "$doomed");" "const held = $(json_text "$held");" \
  "const refused = $(json_text "$refused");" <<'JS'
(() => {
  if (!['/', '/index.html'].includes(location.pathname)) return;
  const vel = window.__vel;
  const log = probeLog;
  const outcome = probeOutcome;
  vel.listen('vel-tray', async (what) => {
    await log(`vel-tray ${JSON.stringify(what)}`);
    if (what !== 'next') return;
    await log(`shell_status ${await outcome(vel.invoke('shell_status', {}))}`);
    await log(`recycle ${await outcome(vel.invoke('recycle_files', { paths: [doomed] }))}`);
    const idle = await vel.invoke('idle_seconds', {});
    await log(`idle ${typeof idle} ${idle >= 0}`);
    await log(`keep_awake ${await outcome(vel.invoke('keep_awake', { on: true }))}`);
    await log(`reveal-args ${await outcome(vel.invoke('reveal', {}))}`);
    await log(`reveal-held ${await outcome(vel.invoke('reveal', { path: held }))}`);
    await log(`reveal-refused ${await outcome(vel.invoke('reveal', { path: refused }))}`);
  });
  log('listening');
})();
JS
start_velmo "$velmo"
wait_for_log '\[probe\] listening' 20

report="$XDG_DATA_HOME/com.velmo.player/explorer-menu.log"
wait_until '[[ -s "$report" ]]' 10 "no explorer-menu.log"
grep -q $'^0 of 4 desktop entry writes failed\r$' "$report" || { echo "FAIL: report:"; cat "$report"; exit 1; }
entry="$XDG_DATA_HOME/applications/com.velmo.player.desktop"
desktop-file-validate "$entry" || { echo "FAIL: the desktop entry does not validate"; cat "$entry"; exit 1; }
for menu in audio folder; do
  [[ -x "$XDG_DATA_HOME/kio/servicemenus/com.velmo.player-$menu.desktop" ]] || { echo "FAIL: no $menu service menu"; exit 1; }
done

# The enqueue action's Exec, unescaped and expanded as the Desktop Entry rules
# say, started with the song as a file manager would.
python3 - "$entry" "$queued" <<'PY'
import subprocess, sys
entry, song = sys.argv[1], sys.argv[2]
section, exec_line = None, None
for line in open(entry, encoding="utf-8").read().splitlines():
    if line.startswith("["):
        section = line
    elif section == "[Desktop Action enqueue]" and line.startswith("Exec="):
        exec_line = line[len("Exec="):]
value = exec_line.replace("\\\\", "\x00").replace("\\s", " ").replace("\x00", "\\")
args, cur, quoted, i, started = [], "", False, 0, False
while i < len(value):
    ch = value[i]
    if quoted:
        if ch == "\\" and i + 1 < len(value):
            i += 1; cur += value[i]
        elif ch == '"':
            quoted = False
        else:
            cur += ch
    elif ch == '"':
        quoted, started = True, True
    elif ch == " ":
        if started or cur: args.append(cur)
        cur, started = "", False
    else:
        cur += ch
    i += 1
if started or cur: args.append(cur)
expanded = []
for a in args:
    if a == "%F": expanded.append(song)
    else: expanded.append(a.replace("%%", "%"))
sys.exit(subprocess.run(expanded).returncode)
PY
wait_for_log 'a second start handed over 1 file\(s\)' 20

mpris() { gdbus call --session --dest org.mpris.MediaPlayer2.velmo --object-path /org/mpris/MediaPlayer2 \
  --method "org.mpris.MediaPlayer2.Player.$1" >/dev/null; }
identity="$(gdbus call --session --dest org.mpris.MediaPlayer2.velmo --object-path /org/mpris/MediaPlayer2 \
  --method org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2 Identity)"
[[ "$identity" == "(<'VELMO'>,)" ]] || { echo "FAIL: Identity $identity"; exit 1; }
mpris Next
wait_for_log '\[probe\] vel-tray "next"' 20
wait_for_log '\[probe\] shell_status ok ""' 20
wait_for_log "\[probe\] recycle ok \[\".*doomed" 20
wait_for_log '\[probe\] idle number true' 20
wait_for_log '\[probe\] keep_awake ok null' 20
wait_for_log '\[probe\] reveal-args err invalid args `path` for command `reveal`' 20
# The held request still waits on the file manager when the refused one's
# folder opens: a `reveal` that waited would have answered the first only
# once its wait ran out, and opened the held song's folder first.
wait_for_log '\[probe\] reveal-held ok null' 20
wait_for_log '\[probe\] reveal-refused ok null' 20
wait_until '[[ -s "$DATA_HOME/folders.txt" ]]' 10 "the refused song's folder did not open"
[[ "$(cat "$DATA_HOME/folders.txt")" == */music/refused && "$(cat "$DATA_HOME/folders.txt")" != *held* ]] ||
  fail "opened folders: $(cat "$DATA_HOME/folders.txt")"
[[ "$(cat "$DATA_HOME/shown.txt")" == *"/held/unanswered%20song.mp3"$'\n'*"/refused/song.mp3" ]] ||
  fail "the file manager was asked for: $(cat "$DATA_HOME/shown.txt")"
playback() {
  gdbus call --session --dest org.mpris.MediaPlayer2.velmo --object-path /org/mpris/MediaPlayer2 \
    --method org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player PlaybackStatus
}
toggles() { grep -c 'vel-tray "toggle"' "$(log_file)"; }
[[ "$(playback)" == "(<'Playing'>,)" ]] || fail "PlaybackStatus $(playback)"
mpris PlayPause
wait_until '(( $(toggles) == 1 ))' 20 "PlayPause did not toggle"
# Each request acts on the state the player last told: once it tells it
# paused, Pause changes nothing and Play toggles; once it tells it plays,
# Play changes nothing and Pause toggles.
wait_until '[[ "$(playback)" == "(<'"'Paused'"'>,)" ]]' 20 "PlayPause did not pause"
mpris Pause
mpris Play
wait_until '(( $(toggles) == 2 ))' 20 "Play did not toggle a paused player"
wait_until '[[ "$(playback)" == "(<'"'Playing'"'>,)" ]]' 20 "Play did not play"
mpris Play
mpris Pause
wait_until '(( $(toggles) == 3 ))' 20 "Pause did not toggle a playing player"
wait_until '[[ "$(playback)" == "(<'"'Paused'"'>,)" ]]' 20 "Pause did not pause"
(($(toggles) == 3)) || fail "$(toggles) toggles for PlayPause, Pause, Play, Play, Pause"

[[ ! -e "$doomed" ]] || { echo "FAIL: the song is still in place"; exit 1; }
name="$(basename "$doomed")"
[[ -f "$XDG_DATA_HOME/Trash/files/$name" ]] || { echo "FAIL: not in the Trash"; ls -R "$XDG_DATA_HOME/Trash" 2>&1; exit 1; }
[[ -f "$XDG_DATA_HOME/Trash/info/$name.trashinfo" ]] || { echo "FAIL: no trashinfo"; exit 1; }
[[ "$(cat "$XDG_DATA_HOME/com.velmo.player/dv_sync.txt")" == "D	$doomed" ]] || { echo "FAIL: change file"; exit 1; }
echo "PASS"
