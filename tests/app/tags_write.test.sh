#!/usr/bin/env bash
# A page saves a title, a year, a track number and a cover pasted as base64
# (a 3000 x 2000 picture drawn on a canvas) into copies of generated mp3,
# flac, m4a and ogg songs; tag_read then answers the new fields with the
# cover reduced to 1000 x 667. A second save takes its cover from a picture
# file. Every written song gets one "U" line in dv_sync.txt.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

make_audio="$(realpath "$(dirname "$0")/../fixtures/make-audio")"
songs="$DATA_HOME/songs to tag"
mkdir -p "$songs"
for ext in mp3 flac m4a ogg; do
  "$make_audio" "$songs/made.$ext" 0.5 title=Before artist=Band
  cp "$songs/made.$ext" "$songs/song.$ext"
done
ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "color=c=green:s=1200x1300" -frames:v 1 \
  "$songs/cover file.png"

paths_json="$(SONGS="$songs" node -e '
  const dir = process.env.SONGS;
  console.log(JSON.stringify(["mp3", "flac", "m4a", "ogg"].map((e) => `${dir}/song.${e}`)));')"
picture_json="$(SONGS="$songs" node -e 'console.log(JSON.stringify(`${process.env.SONGS}/cover file.png`))')"

use_probe "const probePaths = ${paths_json};" "const probePicture = ${picture_json};" <<'JS'
(() => {
  if (location.pathname !== '/' && location.pathname !== '/index.html') return;
  const vel = window.__vel;
  const log = probeLogAs('main');
  const pastedPicture = () => {
    const canvas = document.createElement('canvas');
    canvas.width = 3000;
    canvas.height = 2000;
    const g = canvas.getContext('2d');
    g.fillStyle = '#c04020';
    g.fillRect(0, 0, 3000, 2000);
    g.fillStyle = '#2040c0';
    g.fillRect(0, 0, 1500, 1000);
    return 'b64:' + canvas.toDataURL('image/png').split(',')[1];
  };
  const save = (change) =>
    vel.invoke('tag_save', { paths: probePaths, change }).then((v) => JSON.stringify(v), (e) => `rejected ${e}`);
  const check = async (title, size) => {
    let mismatched = 0;
    for (const path of probePaths) {
      const info = await vel.invoke('tag_read', { path }).catch((e) => ({ error: String(e) }));
      const got = [info.title, info.artist, info.year, info.track, info.art_info].join('|');
      const want = [title, 'Band', '2021', '7', size].join('|');
      if (got !== want) {
        mismatched++;
        await log(`tag_read ${path} answered ${got}`);
      }
    }
    return mismatched;
  };
  const run = async () => {
    const first = await save({ title: 'Pasted', artist: null, year: '2021', track: '7', art: pastedPicture() });
    const firstMismatched = await check('Pasted', '1000 x 667');
    const second = await save(['Chosen', null, null, null, null, null, null, `file:${probePicture}`]);
    const secondMismatched = await check('Chosen', '923 x 1000');
    await log(`tag_save answered ${first} then ${second}, ${firstMismatched + secondMismatched} mismatched`);
  };
  document.readyState === 'loading' ? addEventListener('DOMContentLoaded', run) : run();
})();
JS

start_velmo "$velmo"
wait_for_log '\[probe:main\] tag_save answered .*mismatched' 60
line="$(grep -E '\[probe:main\] tag_save answered' "$(log_file)")"
expected='tag_save answered {"errors":[],"written":4} then {"errors":[],"written":4}, 0 mismatched'
if [[ "$line" != *"$expected" ]]; then
  echo "FAIL: $line"
  show_output
  exit 1
fi

sync_file="$XDG_DATA_HOME/com.velmo.player/dv_sync.txt"
want_sync="$(for round in 1 2; do for ext in mp3 flac m4a ogg; do printf 'U\t%s\n' "$songs/song.$ext"; done; done)"
if [[ "$(cat "$sync_file")" != "$want_sync" ]]; then
  echo "FAIL: dv_sync.txt holds:"
  cat "$sync_file"
  exit 1
fi
# No temporary copy is left beside the songs.
if compgen -G "$songs/.*.tmp" >/dev/null; then
  echo "FAIL: a temporary copy was left: $(ls -a "$songs")"
  exit 1
fi
echo "PASS"
