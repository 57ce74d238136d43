# Shared by the program tests: a private display, session bus and data folder.
# Usage: source lib.sh; begin_program_test "$@"; then start_velmo "$velmo"
# [args...]; the inner test runs inside `xvfb-run -a dbus-run-session`.

# Re-runs the calling script inside a fresh X server and session bus.
in_desktop() {
  if [[ -z "${VELMO_IN_DESKTOP:-}" ]]; then
    export VELMO_IN_DESKTOP=1
    exec xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- bash "$0" "$@"
  fi
}

# A loopback port where nothing listens: every outside address the program
# could contact points here, so no program test sends anything further.
REFUSED_LOOPBACK=127.0.0.1:9

fresh_data_home() {
  export NO_AT_BRIDGE=1
  # The web views draw in software, as on the test display, even on a
  # machine with a graphics card.
  export VELMO_WEBVIEW_DRAWING=software
  # Music-server discovery, re-discovery included, goes there alone.
  export VELMO_TEST_NET="$REFUSED_LOOPBACK"
  # Every lyrics lookup, the lyrics panel's own included.
  export VELMO_TEST_LYRICS_BASE="http://$REFUSED_LOOPBACK"
  # Update checks, with the committed test key: a test that serves updates
  # points the endpoint at its own fake.
  export VELMO_TEST_UPDATE_ENDPOINT="http://$REFUSED_LOOPBACK/updates/velmo.json"
  VELMO_TEST_UPDATE_PUBKEY="$(base64 -w0 "$(dirname "${BASH_SOURCE[0]}")/../fixtures/update/test-key.pub")"
  export VELMO_TEST_UPDATE_PUBKEY
  # Ideas from the idea form: a test that receives them points it at its fake.
  export VELMO_TEST_IDEA_ENDPOINT="http://$REFUSED_LOOPBACK/api/idea.php"
  DATA_HOME="$(mktemp -d /tmp/velmo-app-test.XXXXXX)"
  export XDG_DATA_HOME="$DATA_HOME"
  trap 'kill_velmo; rm -rf "$DATA_HOME"' EXIT
  record_opened_addresses
}

# Every https address the program hands to the desktop is written, one a
# line, to $DATA_HOME/opened.txt instead of reaching a browser (and what the
# opened program sees of WebKit's renderer variable, "unset" when nothing, to
# $DATA_HOME/opened-env.txt): a handler of
# the test's own becomes the default for the scheme in a configuration
# folder of the test's own. GIO skips a desktop file whose program is
# missing, so the recorder is written first.
record_opened_addresses() {
  export XDG_CONFIG_HOME="$DATA_HOME/config"
  local apps="$XDG_DATA_HOME/applications" recorder="$DATA_HOME/record-url"
  mkdir -p "$apps" "$XDG_CONFIG_HOME"
  printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s/opened.txt"\necho "${WEBKIT_DISABLE_DMABUF_RENDERER-unset} ${WEBKIT_WEB_RENDER_DEVICE_FILE-unset} ${GDK_GL-unset}" >>"%s/opened-env.txt"\n' \
    "$DATA_HOME" "$DATA_HOME" >"$recorder"
  chmod +x "$recorder"
  printf '[Desktop Entry]\nType=Application\nName=VELMO test address recorder\nExec=%s %%u\nMimeType=x-scheme-handler/https;\nNoDisplay=true\n' \
    "$recorder" >"$apps/velmo-test-url.desktop"
  printf '[Default Applications]\nx-scheme-handler/https=velmo-test-url.desktop\n' >"$XDG_CONFIG_HOME/mimeapps.list"
  [[ "$(gio mime x-scheme-handler/https 2>&1)" == *": velmo-test-url.desktop"* ]] ||
    { echo "FAIL: the test's https handler is not the default"; gio mime x-scheme-handler/https; exit 1; }
}

# The start of a program test: re-runs the script in a fresh desktop, makes a
# fresh data folder, and sets $velmo to the program under test (the script's
# first argument).
begin_program_test() {
  in_desktop "$@"
  velmo="$(realpath "$1")"
  fresh_data_home
}

# Sets $data to the player's data folder and $skins to its Skins folder,
# made empty, for tests that put skin files there.
make_skins_folder() {
  data="$DATA_HOME/com.velmo.player"
  skins="$data/Skins"
  mkdir -p "$skins"
}

# Has every page run a probe as it loads, after the bridge's shim and before
# the page's own scripts: the wait scale, the shared helpers of
# probes/commands.js, the arguments as lines (values the test worked out),
# then the script read from standard input.
use_probe() {
  { echo "const probeWaitScale = $WAIT_SCALE;"; cat "$(dirname "${BASH_SOURCE[0]}")/probes/commands.js"
    (($# == 0)) || printf '%s\n' "$@"; cat; } >"$DATA_HOME/probe.js"
  export VELMO_TEST_USER_SCRIPT="$DATA_HOME/probe.js"
}

# A saved window layout that keeps the visuals window closed: on the test
# display's software renderer a randomly chosen preset can take seconds per
# frame, and the page (its timers, the hand-over, the level analysis) waits
# for each one. Tests put it into the settings.json they write.
QUIET_LAYOUT='{"main":{"position":{"top":0,"left":0}},"equalizer":{"position":{"top":116,"left":0}},'\
'"playlist":{"position":{"top":232,"left":0}},"milkdrop":{"position":{"top":0,"left":275},"closed":true}}'
export QUIET_LAYOUT

# Writes the player's settings.json as a first start leaves it: no saved
# window layout (the visuals window open beside the main window), the
# library read from the DJ program's folder, the further keys of the JSON
# object $1, and the songs at the paths $2... as the playlist.
first_start_settings() {
  mkdir -p "$XDG_DATA_HOME/com.velmo.player"
  node -e '
    const [keys, ...songs] = process.argv.slice(1);
    process.stdout.write(JSON.stringify({ v: 4, libSource: "dv", ...JSON.parse(keys), playlist: songs.map((p) => ({ p })) }));
  ' "$@" >"$XDG_DATA_HOME/com.velmo.player/settings.json"
}

# Makes "<name> song.wav", a stereo tone of $2 seconds, in folder $1 for each
# further argument.
tone_songs() {
  local dir="$1" seconds="$2"
  shift 2
  mkdir -p "$dir"
  for name in "$@"; do
    ffmpeg -hide_banner -loglevel error -y -f lavfi -i "sine=frequency=440:duration=$seconds" -ac 2 "$dir/$name song.wav"
  done
}

# Starts the node fake tests/app/fakes/$1 with the further arguments and waits
# until it prints its first line (its ports) into $DATA_HOME/fake.txt; it is
# stopped with the program when the test ends.
start_fake() {
  local script="$(dirname "${BASH_SOURCE[0]}")/fakes/$1"
  shift
  # A second fake in one test must not be taken as started by the first one's port.
  rm -f "$DATA_HOME/fake.txt"
  node "$script" "$@" >"$DATA_HOME/fake.txt" 2>"$DATA_HOME/fake-err.txt" &
  FAKE_PID=$!
  trap 'kill "$FAKE_PID" 2>/dev/null || true; kill_velmo; rm -rf "$DATA_HOME"' EXIT
  holds_within '[[ -s "$DATA_HOME/fake.txt" ]]' 10 ||
    { echo "FAIL: the fake $script did not start"; cat "$DATA_HOME/fake-err.txt"; exit 1; }
}

# Starts the fake music server with the given arguments and sets FAKE_UDP and
# FAKE_HTTP to its ports, and FAKE_PAGES to the port where a test's page
# reaches the same answers (on 127.0.0.1).
start_fake_music_server() {
  start_fake music-server.mjs "$@"
  local ports; ports="$(node -e 'const p=JSON.parse(require("fs").readFileSync(process.argv[1],"utf8"));console.log(p.udp,p.http,p.pages)' "$DATA_HOME/fake.txt")"
  read -r FAKE_UDP FAKE_HTTP FAKE_PAGES <<<"$ports"
}

# Starts the fake music server with the further arguments (its name "Den")
# and has the player start joined to it: discovery goes to the fake and
# net.json names it with a token of this run.
start_joined_music_server() {
  local token="tok-$RANDOM"
  start_fake_music_server --name "Den" --token "$token" "$@"
  export VELMO_TEST_NET="127.0.0.1:$FAKE_UDP"
  mkdir -p "$XDG_DATA_HOME/com.velmo.player"
  printf '{"mode":"server","parent":{"ip":"127.0.0.2","port":%s,"name":"Den","token":"%s"},"cache_mb":1024,"my_id":"0123456789abcdef"}' \
    "$FAKE_HTTP" "$token" >"$XDG_DATA_HOME/com.velmo.player/net.json"
}

# Makes the DJ program's library.db at $1 with its music folder $2 and its
# On-The-Fly folder $3 (may be empty); standard input adds the SQL of its
# rows to the tracks table.
make_dj_library() {
  mkdir -p "$(dirname "$1")"
  { cat <<SQL
PRAGMA user_version=5;
CREATE TABLE settings (k TEXT, v TEXT);
INSERT INTO settings VALUES ('root', '$2'), ('otf', '$3');
CREATE TABLE tracks (path TEXT, title TEXT, artist TEXT, album TEXT, genre TEXT, bpm REAL, mkey TEXT,
  duration REAL, added INTEGER, hidden INTEGER, folder TEXT, filename TEXT, year INTEGER);
SQL
    cat; } | sqlite3 "$1"
}

start_velmo() {
  "$@" >"$DATA_HOME/stdout.txt" 2>"$DATA_HOME/stderr.txt" &
  VELMO_PID=$!
}

kill_velmo() {
  if [[ -n "${VELMO_PID:-}" ]]; then
    # The web view's processes write their storage as they end, so the data
    # folder is only removed once they are gone too.
    local children
    children="$(pgrep -P "$VELMO_PID" 2>/dev/null || true)"
    kill "$VELMO_PID" 2>/dev/null || true
    wait "$VELMO_PID" 2>/dev/null || true
    holds_within "all_ended $VELMO_PID ${children//$'\n'/ }" 10 || true
  fi
  VELMO_PID=
}

# The version the build gives the program, as CTest passes it, and one newer
# for the updates the fakes offer: its last number plus one.
build_version() { echo "${VELMO_VERSION:?the test needs VELMO_VERSION, the version of the build}"; }
newer_version() {
  local v; v="$(build_version)"; v="${v%%[-+]*}"
  echo "${v%.*}.$((${v##*.} + 1))"
}
# Text $1 as an extended regex that matches just it.
regex_quote() { sed 's/[]\\.*^$()+?{}|[]/\\&/g' <<<"$1"; }

# Whether none of the processes $@ runs any more.
all_ended() {
  local p
  for p in "$@"; do kill -0 "$p" 2>/dev/null && return 1; done
  return 0
}

log_file() { ls "$XDG_DATA_HOME"/com.velmo.player/logs/log-*.txt 2>/dev/null | head -1 || true; }

# Every wait's budget is stretched by this factor: a wait ends as soon as its
# condition holds, so a loaded machine (CI on two cores running several
# program tests at once) only makes the budget matter, never the pass time.
WAIT_SCALE=${VELMO_TEST_WAIT_SCALE:-3}

# Whether shell command $1 holds within $2 seconds (times WAIT_SCALE): the
# one place a test waits; it polls, so it ends as soon as $1 holds.
holds_within() {
  local deadline=$((SECONDS + $2 * WAIT_SCALE))
  until eval "$1"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

# Whether the log has a line matching regex $1.
log_has() {
  local f; f="$(log_file)"
  [[ -n "$f" ]] && grep -Eq "$1" "$f"
}

# Waits up to $2 seconds (times WAIT_SCALE) for a log line matching regex $1.
wait_for_log() {
  local pattern="$1"
  holds_within 'log_has "$pattern"' "$2" && return 0
  echo "FAIL: no log line matching '$1' within $2 s"; show_output; return 1
}

# Ends the test with its output; a test may define its own to add to it.
fail() {
  echo "FAIL: $1"; show_output; exit 1
}

# Waits up to $2 seconds (times WAIT_SCALE) for shell command $1 to hold;
# fails with $3, or the command, when it does not.
wait_until() {
  holds_within "$1" "$2" || fail "${3:-$1 did not hold within $2 s}"
}

# Waits up to $2 seconds (times WAIT_SCALE) until shell command $1 prints the
# same non-empty text for $3 seconds (default 1; five polls a second, so a
# busy machine only lengthens the quiet): a window's geometry or a probe's
# line once the window manager and the page are done with it. Sets STABLE to
# that text; fails with $4, or the last text.
wait_stable() {
  local last='' now same=0 polls=$((${3:-1} * 5)) deadline=$((SECONDS + $2 * WAIT_SCALE))
  while true; do
    now="$(eval "$1")" || now=''
    if [[ -n "$now" && "$now" == "$last" ]]; then same=$((same + 1)); else same=0; fi
    last="$now"
    ((same >= polls)) && break
    ((SECONDS < deadline)) || fail "${4:-$1 did not settle within $2 s: $now}"
    sleep 0.2
  done
  STABLE="$now"
}

# The folder beside the program where tests keep their screenshots.
screenshots_folder() {
  local folder; folder="$(dirname "$velmo")/screenshots"
  mkdir -p "$folder"; echo "$folder"
}

# Sets X, Y, WIDTH and HEIGHT to the place of the visible window of the
# program that is $1 x $2 pixels large; fails when there is none.
find_window() {
  local w
  for w in $(xdotool search --onlyvisible --name '^VELMO Media Player$' 2>/dev/null); do
    X='' Y='' WIDTH='' HEIGHT=''
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)"
    [[ "$WIDTH" == "$1" && "$HEIGHT" == "$2" ]] && return 0
  done
  return 1
}

# Prints the id of the program's visible main window (wider than 600
# pixels); fails when there is none.
main_window_id() {
  local w WIDTH
  for w in $(xdotool search --onlyvisible --name '^VELMO Media Player$' 2>/dev/null); do
    WIDTH=''
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)"
    ((WIDTH > 600)) && { echo "$w"; return 0; }
  done
  return 1
}

# Waits up to $2 seconds (times WAIT_SCALE) for a visible window titled $1.
# The tree is read whole first: `grep -q` leaving early would end xwininfo's
# later writes with SIGPIPE, a failure under pipefail.
wait_for_window() {
  local title="$1"
  holds_within '[[ "$(xwininfo -root -tree 2>/dev/null)" == *"\"$title\""* ]]' "$2" && return 0
  echo "FAIL: no window '$1' within $2 s"; show_output; return 1
}

show_output() {
  echo "--- log"; cat "$(log_file)" 2>/dev/null || true
  echo "--- stderr"; tail -30 "$DATA_HOME/stderr.txt" 2>/dev/null
}

# Starts a window manager on the test display: closing, maximizing, dragging
# and resizing windows go through it, as on a desktop.
start_window_manager() {
  openbox --sm-disable >/dev/null 2>&1 &
  holds_within 'wmctrl -m >/dev/null 2>&1' 10 || { echo "FAIL: the window manager did not start"; return 1; }
}

# Presses at screen point ($1, $2), moves the pointer by ($3, $4) and
# releases. With shell command $5, the pointer first creeps a pixel at a time
# towards the target until $5 holds (the drag took effect): a drag the page
# hands to the window manager begins only after a round trip, and the window
# manager counts the motion from where the pointer is then.
drag_by() {
  local sx=$(($3 > 0 ? 1 : $3 < 0 ? -1 : 0)) sy=$(($4 > 0 ? 1 : $4 < 0 ? -1 : 0))
  xdotool mousemove "$1" "$2" mousedown 1
  [[ -z "${5:-}" ]] || holds_within "xdotool mousemove_relative -- $sx $sy; $5" 10 ||
    { xdotool mouseup 1; fail "the drag from $1,$2 by $3,$4 did nothing: $5"; }
  xdotool mousemove $(($1 + $3)) $(($2 + $4)) mouseup 1
}

# Closes the player's main window through the window manager, as a user
# does. The manager learns of the splash's end on its own time, and a close
# sent to the splash it still lists would be lost: the close goes to "main"
# by its id once the manager lists that window and no other of its title.
close_main_window() {
  local id listed
  wait_until '[[ "$(xdotool search --name "^VELMO Media Player$" | wc -l)" == 1 ]]' 20 "the splash did not hand over"
  id="$(xdotool search --name '^VELMO Media Player$')"
  listed="$(printf '0x%08x' "$id")"
  wait_until '[[ "$(wmctrl -l | grep " VELMO Media Player$" | cut -d" " -f1)" == "$listed" ]]' 10 \
    "the window manager does not list the main window alone"
  wmctrl -i -c "$id"
}

# Activates window $1 and waits up to 10 s (times WAIT_SCALE) until it is the
# active one; false when it is not (xdotool's own --sync would wait on).
activate_window() {
  local id="$1"
  xdotool windowactivate "$id" 2>/dev/null || true
  holds_within '[[ "$(xdotool getactivewindow 2>/dev/null)" == "$id" ]]' 10
}

# Sets $main to the player's main window (the wide one) and gives it the focus.
focus_main_window() {
  main="$(main_window_id)" || fail "no main window"
  activate_window "$main" || true
}

# Waits up to $1 seconds (times WAIT_SCALE) for the program to end and sets
# VELMO_EXIT to its exit code; fails when it is still running.
wait_for_exit() {
  holds_within '! kill -0 "$VELMO_PID" 2>/dev/null' "$1" ||
    { echo "FAIL: still running after $1 s"; show_output; return 1; }
  VELMO_EXIT=0
  wait "$VELMO_PID" || VELMO_EXIT=$?
  VELMO_PID=
}

# Screenshots the main window into file $1 until at least 20 of its pixels
# show colour $2 (within fuzz $3, default exact), for up to $4 seconds
# (times WAIT_SCALE); sets LIT to that pixel count. A colour only the skin
# draws tells that the screen, not just the page, shows it.
shoot_main_window_until_lit() {
  local shot="$1" colour="$2" fuzz="${3:-0%}"
  holds_within 'main_window_lit "$shot" "$colour" "$fuzz"' "$4"
}

# Whether the main window, whole on the screen, shows at least 20 pixels of
# colour $2 (within fuzz $3) in a screenshot into file $1; sets LIT.
main_window_lit() {
  local w
  X='' Y='' WIDTH='' HEIGHT=''
  for w in $(xdotool search --onlyvisible --name '^VELMO Media Player$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)"
    ((WIDTH > 600 && X >= 0 && Y >= 0 && X + WIDTH <= 1600 && Y + HEIGHT <= 1000)) && break
    WIDTH=''
  done
  [[ -n "$WIDTH" ]] || return 1
  import -silent -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"
  LIT="$(convert "$1" -alpha off -fuzz "$3" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:mean*w*h]' info:)"
  ((${LIT%.*} >= 20))
}
