#!/usr/bin/env bash
# The program starts: the splash shows, the hidden main page loads, lays out
# and runs its timers and animation frames, and its first command reaches the
# back end's log, with the splash's page in the player page's web process,
# without loading the picture decoders' library nor, drawing in software, a
# GL driver. The web views' drawing is chosen from the machine's GL renderer
# here (the other tests force software): a software renderer, as behind the
# test display, never gets hardware drawing.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
unset VELMO_WEBVIEW_DRAWING

start_velmo "$velmo"
# The splash's page starts in the player page's web process: one web process
# for the two pages until the player page has started (the visuals' hidden
# page may start once it has).
most=0
count_web_processes() {
  log_has "\[main\] page started" && return 0
  local now; now="$(pgrep -c -P "$VELMO_PID" WebKitWebProces || true)"
  ((now > most)) && most=$now
  return 1
}
wait_until count_web_processes 20 "the main page did not start"
((most == 1)) || fail "$most web processes ran while the pages started"
wait_for_window "VELMO Media Player" 20
wait_for_log "=== velmo $(regex_quote "$(build_version)") started" 10
wait_for_log "web views: (software|hardware) drawing" 10
! log_has "web views: hardware drawing on .*(llvmpipe|softpipe|swrast|Software Rasterizer)" ||
  fail "a software renderer got hardware drawing"
# The main page starts while hidden, with a real viewport (not 0x0).
wait_for_log "\[main\] page started [1-9][0-9]+x[1-9][0-9]+" 20
# The picture decoders' library is loaded when a picture is first decoded,
# not with the program: a start that decodes none never maps it.
! grep -q "/libvips" "/proc/$VELMO_PID/maps" || fail "libvips was loaded at start"
# Drawing in software, the program's own process never starts a GL driver:
# neither WebKit's search for a graphics device nor GDK loads one.
if log_has "web views: software drawing"; then
  ! grep -Eq "/(libGLX_mesa|libEGL_mesa|[a-z0-9_]+_dri)\.so" "/proc/$VELMO_PID/maps" ||
    fail "a GL driver was loaded in the program's process: $(grep -Eo "/[^/]*(mesa|_dri)[^/]*\.so[.0-9]*" "/proc/$VELMO_PID/maps" | sort -u)"
fi
cat "$(log_file)"; echo "PASS"
