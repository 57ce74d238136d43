#!/usr/bin/env bash
# The tag editor in the running program, opened on a song the way the
# library's row menu opens it (the page's own edit-tags callback, reached
# from the probe): a new artist saved is in the file; a PNG put on the
# clipboard by another program and pasted with Ctrl+V shows as the pasted
# picture and is saved as the song's front cover; "Fix with Picard" closes
# the dialog and hands the song to a recording script that picard_path.txt
# names.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
# Keys reach the page only when its window has the focus, which takes a
# window manager.
start_window_manager

make_audio="$(realpath "$(dirname "$0")/../fixtures/make-audio")"
songs="$DATA_HOME/music"
song="$songs/tagged song.mp3"
mkdir -p "$songs"
"$make_audio" "$song" 1 title=Before artist=Old
ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "color=c=orange:s=320x240" -frames:v 1 "$DATA_HOME/copied.png"

data="$XDG_DATA_HOME/com.velmo.player"
mkdir -p "$data"
# The DJ library as the source: no folder dialog opens over the editor.
SONG="$song" node -e '
  process.stdout.write(JSON.stringify({
    v: 4, libSource: "dv", layout: JSON.parse(process.env.QUIET_LAYOUT),
    playlist: [{ p: process.env.SONG, t: "Before" }], current: 0,
  }));' >"$data/settings.json"

recorded="$DATA_HOME/picard-args.txt"
stand_in="$DATA_HOME/fake picard"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s.part" && mv "%s.part" "%s"\n' "$recorded" "$recorded" "$recorded" >"$stand_in"
chmod +x "$stand_in"
printf '%s\n' "$stand_in" >"$data/picard_path.txt"

song_json="$(node -e 'console.log(JSON.stringify(process.argv[1]))' "$song")"
use_probe "const probeSong = ${song_json};" "$(cat "$(dirname "$0")/probes/wait.js")" <<'JS'
(() => {
  if (location.pathname !== '/' && location.pathname !== '/index.html') return;
  window.__vel_test_reach_page = true;
  const vel = window.__vel;
  const log = probeLog;
  const dialog = () => document.querySelector('.te-dlg.vel-tags');
  const button = (text) => [...dialog().querySelectorAll('button')].find((b) => b.textContent === text);
  const closed = () => probeWaitFor(() => !dialog(), 20000, 'the dialog closing');
  const status = () => document.getElementById('st')?.textContent ?? '';
  const open_editor = async (host) => {
    host.edit_tags([{ p: probeSong }]);
    await probeWaitFor(() => dialog()?.classList.contains('tg-read'), 20000, 'the tags read');
  };
  addEventListener('load', async () => {
    try {
      const { host } = await window.__vel_test_page;
      await open_editor(host);
      await log(`read artist=${dialog().querySelector('input[name=artist]').value}`);
      dialog().querySelector('input[name=artist]').value = 'New Artist';
      button('Save to file').click();
      await closed();
      await log(`saved: ${status()}`);

      await open_editor(host);
      dialog().querySelector('input[name=genre]').focus();
      await log('ready for a picture');
      await probeWaitFor(() => dialog().textContent.includes('pasted picture'), 60000, 'the pasted picture');
      await log(`pasted picture shown: ${!!dialog().querySelector('.tg-pic img')}`);
      button('Save to file').click();
      await closed();
      await log(`saved the cover: ${status()}`);

      await open_editor(host);
      button('Fix with Picard').click();
      await closed();
      await log(`picard: ${status()}`);
    } catch (e) {
      await log(`failed: ${e}`);
    }
  });
})();
JS

start_velmo "$velmo"
wait_for_log '\[probe\] read artist=Old' 30
wait_for_log '\[probe\] saved: Tags saved to 1 file$' 30
artist="$(ffprobe -v error -show_entries format_tags=artist -of default=nw=1:nk=1 "$song")"
[[ "$artist" == "New Artist" ]] || fail "the file's artist is '$artist'"

wait_for_log '\[probe\] ready for a picture' 30
# Another program owns the clipboard with a PNG, as a picture copied from a
# browser or an image viewer does.
xclip -quiet -selection clipboard -t image/png -i "$DATA_HOME/copied.png" 2>/dev/null &
clip_pid=$!
trap 'kill "$clip_pid" 2>/dev/null || true; kill_velmo; rm -rf "$DATA_HOME"' EXIT
wait_until '[[ "$(xclip -selection clipboard -t TARGETS -o 2>/dev/null)" == *image/png* ]]' 10
focus_main_window
xdotool key --clearmodifiers ctrl+v
wait_for_log '\[probe\] pasted picture shown: true' 30
wait_for_log '\[probe\] saved the cover: Tags saved to 1 file$' 30
cover="$(ffprobe -v error -select_streams v -show_entries stream_tags=comment:stream_disposition=attached_pic -of default=nw=1 "$song")"
[[ "$cover" == *"DISPOSITION:attached_pic=1"* && "$cover" == *"TAG:comment=Cover (front)"* ]] || fail "no front cover in the file: $cover"

wait_for_log '\[probe\] picard: Sent 1 track to Picard - check the match, then Save there' 30
wait_until '[[ -s "$recorded" ]]' 10
[[ "$(cat "$recorded")" == "$song" ]] || fail "Picard was handed: $(cat "$recorded")"
grep -q '\[probe\] failed' "$(log_file)" && fail "the probe failed"
echo "PASS"
