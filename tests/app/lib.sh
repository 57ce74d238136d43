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
  printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s/opened.txt"\necho "${WEBKIT_DISABLE_DMABUF_RENDERER-unset}" >>"%s/opened-env.txt"\n' \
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

# Has every page run a probe as it loads, after the bridge's shim and before
# the page's own scripts: the arguments as lines first (values the test
# worked out), then the script read from standard input.
use_probe() {
  { (($# == 0)) || printf '%s\n' "$@"; cat; } >"$DATA_HOME/probe.js"
  export VELMO_TEST_USER_SCRIPT="$DATA_HOME/probe.js"
}

# A saved window layout that keeps the visuals window closed: on the test
# display's software renderer a randomly chosen preset can take seconds per
# frame, and the page (its timers, the hand-over, the level analysis) waits
# for each one. Tests put it into the settings.json they write.
QUIET_LAYOUT='{"main":{"position":{"top":0,"left":0}},"equalizer":{"position":{"top":116,"left":0}},'\
'"playlist":{"position":{"top":232,"left":0}},"milkdrop":{"position":{"top":0,"left":275},"closed":true}}'
export QUIET_LAYOUT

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
  local deadline=$((SECONDS + 10))
  until [[ -s "$DATA_HOME/fake.txt" ]]; do
    ((SECONDS < deadline)) || { echo "FAIL: the fake $script did not start"; cat "$DATA_HOME/fake-err.txt"; exit 1; }
    sleep 0.1
  done
}

# Starts the fake music server with the given arguments and sets FAKE_UDP and
# FAKE_HTTP to its ports.
start_fake_music_server() {
  start_fake music-server.mjs "$@"
  local ports; ports="$(node -e 'const p=JSON.parse(require("fs").readFileSync(process.argv[1],"utf8"));console.log(p.udp,p.http)' "$DATA_HOME/fake.txt")"
  read -r FAKE_UDP FAKE_HTTP <<<"$ports"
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

start_velmo() {
  "$@" >"$DATA_HOME/stdout.txt" 2>"$DATA_HOME/stderr.txt" &
  VELMO_PID=$!
}

kill_velmo() {
  if [[ -n "${VELMO_PID:-}" ]]; then
    # The web view's processes write their storage as they end, so the data
    # folder is only removed once they are gone too.
    local children p deadline=$((SECONDS + 10))
    children="$(pgrep -P "$VELMO_PID" 2>/dev/null || true)"
    kill "$VELMO_PID" 2>/dev/null || true
    wait "$VELMO_PID" 2>/dev/null || true
    for p in "$VELMO_PID" $children; do
      while kill -0 "$p" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.1; done
    done
  fi
  VELMO_PID=
}

log_file() { ls "$XDG_DATA_HOME"/com.velmo.player/logs/log-*.txt 2>/dev/null | head -1 || true; }

# Every wait's budget is stretched by this factor: a wait ends as soon as its
# condition holds, so a loaded machine (CI on two cores running several
# program tests at once) only makes the budget matter, never the pass time.
WAIT_SCALE=${VELMO_TEST_WAIT_SCALE:-3}

# Waits up to $2 seconds (times WAIT_SCALE) for a log line matching regex $1.
wait_for_log() {
  local deadline=$((SECONDS + $2 * WAIT_SCALE))
  while ((SECONDS < deadline)); do
    local f; f="$(log_file)"
    if [[ -n "$f" ]] && grep -Eq "$1" "$f"; then return 0; fi
    sleep 0.2
  done
  echo "FAIL: no log line matching '$1' within $2 s"; show_output; return 1
}

# Ends the test with its output; a test may define its own to add to it.
fail() {
  echo "FAIL: $1"; show_output; exit 1
}

# Waits up to $2 seconds (times WAIT_SCALE) for shell command $1 to hold.
wait_until() {
  local deadline=$((SECONDS + $2 * WAIT_SCALE))
  until eval "$1"; do
    ((SECONDS < deadline)) || fail "'$1' did not hold within $2 s"
    sleep 0.2
  done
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
wait_for_window() {
  local deadline=$((SECONDS + $2 * WAIT_SCALE))
  while ((SECONDS < deadline)); do
    # The tree is read whole first: `grep -q` leaving early would end
    # xwininfo's later writes with SIGPIPE, a failure under pipefail.
    if [[ "$(xwininfo -root -tree 2>/dev/null)" == *"\"$1\""* ]]; then return 0; fi
    sleep 0.2
  done
  echo "FAIL: no window '$1' within $2 s"; show_output; return 1
}

show_output() {
  echo "--- log"; cat "$(log_file)" 2>/dev/null
  echo "--- stderr"; tail -30 "$DATA_HOME/stderr.txt" 2>/dev/null
}

# Starts a window manager on the test display: closing, maximizing, dragging
# and resizing windows go through it, as on a desktop.
start_window_manager() {
  openbox --sm-disable >/dev/null 2>&1 &
  local deadline=$((SECONDS + 10 * WAIT_SCALE))
  until wmctrl -m >/dev/null 2>&1; do
    ((SECONDS < deadline)) || { echo "FAIL: the window manager did not start"; return 1; }
    sleep 0.1
  done
}

# Sets $main to the player's main window (the wide one) and gives it the focus.
focus_main_window() {
  main="$(main_window_id)" || fail "no main window"
  xdotool windowactivate --sync "$main" || true
}

# Waits up to $1 seconds for the program to end and sets VELMO_EXIT to its
# exit code; fails when it is still running.
wait_for_exit() {
  local deadline=$((SECONDS + $1))
  while kill -0 "$VELMO_PID" 2>/dev/null; do
    ((SECONDS < deadline)) || { echo "FAIL: still running after $1 s"; show_output; return 1; }
    sleep 0.1
  done
  VELMO_EXIT=0
  wait "$VELMO_PID" || VELMO_EXIT=$?
  VELMO_PID=
}

# Screenshots the main window into file $1 until at least 20 of its pixels
# show colour $2 (within fuzz $3, default exact), for up to $4 seconds
# (times WAIT_SCALE); sets LIT to that pixel count. A colour only the skin
# draws tells that the screen, not just the page, shows it.
shoot_main_window_until_lit() {
  local shot="$1" colour="$2" fuzz="${3:-0%}" deadline=$((SECONDS + $4 * WAIT_SCALE))
  while true; do
    X='' Y='' WIDTH='' HEIGHT=''
    for w in $(xdotool search --onlyvisible --name '^VELMO Media Player$' 2>/dev/null); do
      eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)"
      ((WIDTH > 600 && X >= 0 && Y >= 0 && X + WIDTH <= 1600 && Y + HEIGHT <= 1000)) && break
      WIDTH=''
    done
    if [[ -n "$WIDTH" ]]; then
      import -silent -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$shot"
      LIT="$(convert "$shot" -alpha off -fuzz "$fuzz" -fill black +opaque "$colour" -fill white -opaque "$colour" -format '%[fx:mean*w*h]' info:)"
      ((${LIT%.*} >= 20)) && return 0
    fi
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}
