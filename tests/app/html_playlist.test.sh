#!/usr/bin/env bash
# The playlist's MISC > "Generate HTML playlist" in the running program: the
# export lands in the desktop's downloads folder as "VELMO Playlist.html"
# with the playlist's songs, the user is told where, a second export gets
# a numbered name beside the first, and the log carries no page of base64.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

songs="$DATA_HOME/songs"
tone_songs "$songs" 2 first second
data="$XDG_DATA_HOME/com.velmo.player"
mkdir -p "$data"
SONGS="$songs" node -e '
  const dir = process.env.SONGS;
  process.stdout.write(JSON.stringify({
    v: 4, libSource: "dv", size: -1, libOpen: false,
    playlist: [["first", "Ärger im Ü"], ["second", "夜の歌"]].map(([n, t]) => ({ p: `${dir}/${n} song.wav`, t, a: "Band" })),
    layout: JSON.parse(process.env.QUIET_LAYOUT),
  }));' >"$data/settings.json"

# The desktop's folder setting names the downloads folder.
export XDG_CONFIG_HOME="$DATA_HOME/config"
downloads="$DATA_HOME/Downloads here"
mkdir -p "$XDG_CONFIG_HOME"
printf 'XDG_DOWNLOAD_DIR="%s"\n' "$downloads" >"$XDG_CONFIG_HOME/user-dirs.dirs"

# Opens MISC, presses its misc-options button and "Generate HTML playlist", twice,
# logging the notice shown after each.
use_probe <<'JS'
(() => {
  if (!['/', '/index.html'].includes(location.pathname)) return;
  const q = (sel) => document.querySelector(`#webamp ${sel}`);
  const rows = () => document.querySelectorAll('#webamp #playlist-window .playlist-track-titles .track-cell');
  let said = '';
  const generate = (times) => {
    const misc = q('#playlist-misc-menu');
    if (!misc || rows().length < 2) return setTimeout(() => generate(times), 200);
    if (!misc.classList.contains('selected')) misc.click();
    const handle = q('#playlist-misc-menu .misc-options .handle');
    if (!handle) return setTimeout(() => generate(times), 200);
    handle.click();
    const choose = () => {
      const item = [...document.querySelectorAll('li')].find((li) => li.textContent === 'Generate HTML playlist');
      if (!item) return setTimeout(choose, 100);
      item.click();
      told(times);
    };
    choose();
  };
  const told = (times) => {
    const text = document.getElementById('vel-notice')?.textContent ?? '';
    if (!text || text === said) return setTimeout(() => told(times), 100);
    said = text;
    probeLog(`notice ${text}`);
    if (times > 1) generate(times - 1);
  };
  addEventListener('DOMContentLoaded', () => generate(2));
})();
JS

start_velmo "$velmo"
wait_for_log 'main window shown' 30

echo "-- the export is saved in the downloads folder and the user is told where"
first="$downloads/VELMO Playlist.html"
wait_for_log "\[probe\] notice Playlist saved as '$(regex_quote "$first")'" 30
grep -q '<title>VELMO Playlist</title>' "$first" || fail "the export has no title: $(head -c 400 "$first")"
lists_the_songs() {
  for song in "Band - Ärger im Ü" "Band - 夜の歌"; do
    grep -qF "$song" "$1" || fail "$1 does not list '$song': $(cat "$1")"
  done
}
lists_the_songs "$first"

# The songs' lengths may arrive between the two, so the second export need
# not match the first byte for byte; the first must still be there, whole.
echo "-- a second export does not replace the first"
wait_for_log "\[probe\] notice Playlist saved as '$(regex_quote "$downloads/VELMO Playlist (1).html")'" 30
lists_the_songs "$downloads/VELMO Playlist (1).html"
lists_the_songs "$first"

echo "-- the log names no data address"
! grep -q 'data:text/html' "$(log_file)" || fail "the log took a data address: $(grep -c 'data:text/html' "$(log_file)") lines"
echo PASS
