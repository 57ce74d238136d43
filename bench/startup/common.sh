# Shared by the start-up benchmark (run) and the frame counter (frames):
# starting and closing the program and the bare view under the window timer,
# their logs, CPU time and memory, and the benchmark's songs and playlist.
# Sourced after fresh_data_home, with $here, $timer, $output and the titles set.
die() {
  echo "bench: $*" >&2
  echo "--- log"; tail -20 "$(newest_log)" 2>/dev/null || true
  echo "--- program output"; tail -20 "$output" 2>/dev/null || true
  exit 1
}

# Every start gets its own data, cache and configuration folders under $1.
use_folder() {
  mkdir -p "$1"
  export XDG_DATA_HOME="$1/data" XDG_CACHE_HOME="$1/cache" XDG_CONFIG_HOME="$1/config"
  output="$1/output.txt"
}

newest_log() { ls "$XDG_DATA_HOME"/com.velmo.player/logs/log-*.txt 2>/dev/null | tail -1 || true; }

# Where the log ends now; `log_since` prints what this start added after it.
log_mark() {
  local f; f="$(newest_log)"
  mark_file="$f" mark_size=0
  [[ -z "$f" ]] || mark_size="$(stat -c %s "$f")"
}
log_since() {
  local f; f="$(newest_log)"
  [[ -n "$f" ]] || return 0
  if [[ "$f" == "$mark_file" ]]; then tail -c +"$((mark_size + 1))" "$f"; else cat "$f"; fi
}

# Waits up to $2 seconds for a line of this start's log matching regex $1.
await_log() {
  local deadline=$((SECONDS + $2))
  until log_since | grep -Eq "$1"; do
    ((SECONDS < deadline)) || die "no log line matching '$1' within $2 s"
    sleep 0.1
  done
}

# Starts a program under the window timer, which returns once its window is
# shown (until=shown) or the splash handed over (until=handover); sets PID,
# START_MS, SHOWN_MS, HANDOVER_MS and WINDOW.
launch() {
  local until=$1 title=$2; shift 2
  local report status=0
  report="$("$timer" --until "$until" --timeout 120 --title "$title" --output "$output" -- "$@")" || status=$?
  field() { awk -v k="$1" -v n="$2" '$1 == k { print $n }' <<<"$report"; }
  PID="$(field pid 2)" START_MS="$(field start_ms 2)" SHOWN_MS="$(field shown 2)"
  HANDOVER_MS="$(field handover 2)" WINDOW="$(field "$until" 3)"
  VELMO_PID="$PID"  # ended by lib.sh's exit trap if the run stops early
  ((status == 0)) || die "$title: $(tail -1 <<<"$report")"
}

# The process ids of $1 and all its descendants.
tree_pids() {
  ps -e -o pid=,ppid= | awk -v root="$1" '
    { parent[$1] = $2 }
    END {
      keep[root] = 1
      for (grew = 1; grew;) {
        grew = 0
        for (p in parent) if (!(p in keep) && (parent[p] in keep)) { keep[p] = 1; grew = 1 }
      }
      for (p in keep) print p
    }'
}

pss_kib() {
  local p
  for p in $(tree_pids "$1"); do cat "/proc/$p/smaps_rollup" 2>/dev/null || true; done |
    awk '$1 == "Pss:" { kib += $2 } END { print kib + 0 }'
}

# "pid ticks" for every process of the tree: user and system CPU time.
cpu_ticks() {
  local p
  for p in $(tree_pids "$1"); do
    { sed 's/^.*) //' "/proc/$p/stat" 2>/dev/null || true; } | awk -v p="$p" '{ print p, $12 + $13 }'
  done
}

# CPU-seconds the tree of $1 uses in the next $2 seconds (processes counted
# from where each stood at the start, or from nothing when new).
cpu_seconds_over() {
  local before; before="$(cpu_ticks "$1")"
  sleep "$2"
  awk -v hz="$(getconf CLK_TCK)" 'NR == FNR { was[$1] = $2; next } { used += $2 - was[$1] } END { printf "%.2f\n", used / hz }' \
    <(echo "$before") <(cpu_ticks "$1")
}

# Closes window $1 as a user would and waits for the tree of $PID to end.
close_program() {
  local pids; pids="$(tree_pids "$PID")"
  wmctrl -i -c "$1" 2>/dev/null || true
  local deadline=$((SECONDS + 15)) p
  for p in $pids; do
    while kill -0 "$p" 2>/dev/null; do
      if ((SECONDS >= deadline)); then kill -9 "$p" 2>/dev/null || true; sleep 0.1; break; fi
      sleep 0.05
    done
  done
  VELMO_PID=
}

# Makes in $songs a short song and two 60-minute ones: a constant bit rate
# one and a variable bit rate one without a seek table (no Xing header), whose
# positions a player can only estimate from its size. Each repeats a minute
# without re-encoding, so it is made in a few seconds; the variable one's
# minute alternates a tone with loud noise, so its frames' sizes differ.
songs="$DATA_HOME/songs"
make_songs() {
  mkdir -p "$songs"
  "$here/../../tests/fixtures/make-audio" "$songs/short song.mp3" 20
  "$here/../../tests/fixtures/make-audio" "$songs/minute.mp3" 60
  ffmpeg -nostdin -hide_banner -loglevel error -y -stream_loop 59 -i "$songs/minute.mp3" -c copy "$songs/long song.mp3"
  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi \
    -i "aevalsrc=0.4*sin(440*2*PI*t)+0.5*gt(mod(t\,10)\,5)*(random(0)-0.5):s=44100:d=60" \
    -ac 2 -c:a libmp3lame -q:a 4 -write_xing 0 "$songs/vbr minute.mp3"
  ffmpeg -nostdin -hide_banner -loglevel error -y -stream_loop 59 -i "$songs/vbr minute.mp3" -c copy -write_xing 0 \
    "$songs/long vbr song.mp3"
}

# Saves the three songs as the playlist, with the visuals window closed ($1 =
# true) or open, the visuals mode $2 and the backdrop $3 (default the
# presets and no backdrop), and no crossfade, so each song starts by itself.
# $1 = defaults keeps everything else as a fresh data folder has it (its
# window layout, visuals and backdrop). The long songs' titles are too long
# for the main window's marquee, as most songs' are, so it scrolls as they
# play.
save_playlist_settings() {
  mkdir -p "$XDG_DATA_HOME/com.velmo.player"
  SONGS="$songs" CLOSED="$1" VIS_MODE="${2:-milkdrop}" BACKDROP="${3:-off}" node -e '
    const dir = process.env.SONGS;
    const playlist = {
      v: 4, xfade: 0,
      playlist: [{ p: `${dir}/short song.mp3`, t: "Short" },
        { p: `${dir}/long song.mp3`, t: "The Long Song, Played From End to End", a: "The Benchmark Players" },
        { p: `${dir}/long vbr song.mp3`, t: "The Long VBR Song, Played From End to End", a: "The Benchmark Players" }],
      current: 0,
    };
    process.stdout.write(JSON.stringify(process.env.CLOSED === "defaults" ? playlist : {
      ...playlist, visMode: process.env.VIS_MODE, backdrop: process.env.BACKDROP,
      layout: {
        main: { position: { top: 0, left: 0 } },
        equalizer: { position: { top: 116, left: 0 } },
        playlist: { position: { top: 232, left: 0 } },
        milkdrop: { position: { top: 0, left: 275 }, closed: process.env.CLOSED === "true" },
      },
    }));' >"$XDG_DATA_HOME/com.velmo.player/settings.json"
}
